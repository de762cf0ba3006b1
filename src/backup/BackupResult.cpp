/*
 * Turns a ZIP engine's code into a BackupResult, and each BackupResult into the German message box
 * the user sees. ZipEngineResult sorts engine codes into the outcomes that backup and restore
 * report. BackupResultBox then reads only the fields its outcome uses. Extra paragraphs inside a
 * box are joined with \r\n\r\n. Cancelled maps to the None icon with empty text, which callers
 * take to mean no box at all.
 */
#include "backup/BackupResult.h"

#include "platform/BusyGuard.h"
#include "platform/ZipEngine.h"

BackupResult ZipEngineResult(int code, const QString& message)
{
    // This test runs before the switch, so any code that isDamage accepts becomes ArchiveDamaged
    // with the engine's message unchanged, even a code the switch names below. Only codes it
    // rejects reach the cases.
    if (TZipEngine::isDamage(code))
        return {.outcome = BackupOutcome::ArchiveDamaged, .message = message};
    switch (code) {
    case TZipEngine::kCancelledCode:
        // A cancel carries no message, so its box (None) stays empty.
        return {BackupOutcome::Cancelled};
    case TZipEngine::kDamagedCode:
        return {.outcome = BackupOutcome::ArchiveDamaged, .message = message};
    // The engine's text is kept and a sentence about the repeated name follows it, so the user
    // still learns which archive was meant.
    case TZipEngine::kDuplicateNameCode:
        return {.outcome = BackupOutcome::ArchiveDamaged,
                .message = message + QStringLiteral(": Ein Dateiname kommt darin zweimal vor.")};
    // Here the engine's message is taken as the missing member's name and set in quotes. The
    // missing member counts as an invalid database, not a damaged archive.
    case TZipEngine::kMemberMissingCode:
        return {.outcome = BackupOutcome::InvalidDatabase,
                .message = QStringLiteral("Die Datei \"") + message + QStringLiteral("\" fehlt darin.")};
    case TZipEngine::kDiskFullCode:
        return {.outcome = BackupOutcome::DiskFull, .message = message};
    default:
        // An unknown code keeps its number in the result, and the ZipEngineError box shows it
        // after "Fehlercode: ".
        return {.outcome = BackupOutcome::ZipEngineError, .message = message, .code = code};
    }
}

BackupBox BackupResultBox(const BackupResult& r)
{
    using enum BackupBoxIcon;
    // This prefix is built for every outcome but used only by those naming the database folder.
    // Each case that uses it supplies its own closing quote.
    const QString databaseFolder = QStringLiteral("Das Datenbankverzeichnis \"") + r.folder;
    switch (r.outcome) {
    case BackupOutcome::BackedUp:
        return {Information, QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")};
    case BackupOutcome::Restored:
        return {Information, QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!")};
    // None with empty text is the signal for callers to show nothing.
    case BackupOutcome::Cancelled:
        return {None, {}};
    case BackupOutcome::Busy:
        return {Warning, BusyGuard::refusalText()};
    case BackupOutcome::Overlap:
        return {Error, databaseFolder + QStringLiteral("\" überschneidet sich mit dem Arbeitsverzeichnis \"") +
                           r.otherFolder +
                           QStringLiteral("\" des Programms.\r\n\r\nDatensicherung und Einspielen sind so nicht "
                                          "möglich. Bitte wählen Sie in den Einstellungen ein anderes "
                                          "Datenbankverzeichnis.")};
    case BackupOutcome::TmpNotMade:
        // The message, such as RemovalProblem's account of what stayed in the folder, is added
        // after a blank line only when there is one. An empty message therefore leaves no trailing
        // empty paragraph.
        return {Error, QStringLiteral("Es konnte kein temporäres Verzeichnis angelegt werden!") +
                           (r.message.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + r.message)};
    case BackupOutcome::ZipEngineError:
        // Two spaces separate the code from the engine's text. For example, code 7 with message
        // "x" gives "Fehlercode: 7  x".
        return {Warning, QStringLiteral("Fehlercode: ") + QString::number(r.code) + QStringLiteral("  ") + r.message};
    case BackupOutcome::ArchiveDamaged:
        return {Error, QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n") +
                           r.message};
    case BackupOutcome::DiskFull:
        return {Error, QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Dateien der "
                                      "Datensicherung.\r\n\r\nBitte schaffen Sie Platz und versuchen Sie es "
                                      "erneut.\r\n\r\n") +
                           r.message};
    case BackupOutcome::FileNotCopied:
        return {Error,
                QStringLiteral("Das Datenbankfile \"") + r.file + QStringLiteral("\" konnte nicht kopiert werden!")};
    case BackupOutcome::CopyFailed:
        // The fixed prefix lets the two copy failures, CopyFailed and CopyNotConnected, be told
        // apart although both show only the engine's text after it.
        return {Error, QStringLiteral("#141 ") + r.message};
    case BackupOutcome::CopyNotConnected:
        return {Error, QStringLiteral("#164 ") + r.message};
    case BackupOutcome::PackFailed:
        return {Error,
                QStringLiteral("Zugriff auf Datenbank konnte nicht korrekt durchgeführt werden!\r\n\r\n") + r.message};
    case BackupOutcome::ArchiveUnsound:
        return {Error, QStringLiteral("Die Sicherung ist fehlgeschlagen: Die erstellte Sicherungsdatei könnte nicht "
                                      "wieder eingespielt werden.\r\n\r\n") +
                           r.message};
    case BackupOutcome::TargetUnusable:
        return {Error, QStringLiteral("Auf diesem Laufwerk kann nicht gesichert werden.\r\n\r\n"
                                      "Bitte wählen Sie einen Ordner auf einer Festplatte, einem "
                                      "Wechseldatenträger oder einem Netzlaufwerk.")};
    case BackupOutcome::TargetSizeUnknown:
        return {Error, QStringLiteral("Speicherplatz auf Zieldatenträger konnte nicht ermittelt werden!")};
    case BackupOutcome::MediumTooSmall:
        return {Warning, QStringLiteral("Auf dem Datenträger sind weniger als 128 KB frei.")};
    case BackupOutcome::VolumeWriteFailed:
        return {Error, r.message};
    case BackupOutcome::ArchiveNotFound:
        return {Error, QStringLiteral("Ausgewählte Sicherungsdatei konnte nicht gefunden werden!")};
    case BackupOutcome::NotDisconnected:
        return {Error, QStringLiteral("Verbindung zur Datenbank konnte nicht getrennt werden!")};
    case BackupOutcome::NotReplaceable:
        return {Error,
                databaseFolder + QStringLiteral("\" kann nicht ersetzt werden: es liegt direkt unter \"/\", ist der "
                                                "persönliche Ordner oder liegt über ihm, oder es ist eine Verknüpfung."
                                                "\r\n\r\nDie Sicherung kann dort nicht eingespielt werden.")};
    case BackupOutcome::ForeignFiles:
        // The names are joined with ", ". An empty list would leave the two blank lines with
        // nothing between them.
        return {Error, databaseFolder + QStringLiteral("\" enthält Dateien, die nicht zur Datenbank gehören:\r\n\r\n") +
                           r.names.join(QStringLiteral(", ")) +
                           QStringLiteral("\r\n\r\nBitte entfernen Sie diese, bevor Sie eine Sicherung einspielen.")};
    case BackupOutcome::OtherFileSystem:
        return {Error, databaseFolder +
                           QStringLiteral("\" liegt auf einem anderen Dateisystem als das Arbeitsverzeichnis \"") +
                           r.otherFolder +
                           QStringLiteral("\".\r\n\r\nDie Sicherung kann dort nicht eingespielt werden.")};
    case BackupOutcome::OldFolderNotKept:
        return {Error, QStringLiteral("Das Verzeichnis \"") + r.folder +
                           QStringLiteral("\" aus einem früheren Einspielen konnte nicht umbenannt werden!")};
    case BackupOutcome::NoRoom:
        // Each arg fills the lowest placeholder still open. For example, bytesNeeded 5000000,
        // folder "/data" and bytesFree 1200 give "brauchen 5000000 Bytes in "/data", dort sind nur
        // 1200 Bytes frei".
        return {Error, QStringLiteral("Zu wenig Speicherplatz zum Einspielen der Sicherungsdatei!\r\n\r\n"
                                      "Die Dateien der Sicherung brauchen %1 Bytes in \"%2\", dort sind nur %3 "
                                      "Bytes frei.")
                           .arg(r.bytesNeeded)
                           .arg(r.folder)
                           .arg(r.bytesFree)};
    case BackupOutcome::JoinFailed:
        return {Error, QStringLiteral("Fehler beim Dekomprimieren der Sicherungsdatei!\r\n\r\n") + r.message};
    case BackupOutcome::FolderNotMoved:
        return {Error, QStringLiteral("Das Datenbankverzeichnis konnte nicht nach \"") + r.folder +
                           QStringLiteral("\" verschoben werden!")};
    case BackupOutcome::FolderNotMade:
        return {Error, databaseFolder + QStringLiteral("\" konnte nicht angelegt werden!")};
    case BackupOutcome::FileNotRestored:
        return {Error, QStringLiteral("Das Datenbankfile \"") + r.file +
                           QStringLiteral("\" konnte nicht eingespielt werden!")};
    case BackupOutcome::NotSynced:
        return {Error, QStringLiteral("Die eingespielten Datenbankdateien konnten nicht gespeichert werden!")};
    case BackupOutcome::RecordNotWritten:
        // As with TmpNotMade, the reason is appended only when the system gave one.
        return {Error, QStringLiteral("Der Stand des Einspielens konnte nicht in \"") + r.file +
                           QStringLiteral("\" gespeichert werden!") +
                           (r.message.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + r.message)};
    case BackupOutcome::DatabaseLocked:
        // The user's note about who holds the database comes first. Then comes a sentence saying
        // what was left untouched: the database for a restore here, and for BackupLocked below,
        // that no backup was made.
        return {Error, r.message + QStringLiteral("\r\n\r\nDie Datenbank bleibt unverändert.")};
    case BackupOutcome::BackupLocked:
        return {Error, r.message + QStringLiteral("\r\n\r\nEs wurde keine Sicherung erstellt.")};
    case BackupOutcome::InvalidDatabase:
        return {Error, QStringLiteral("Die Sicherungsdatei enthält keine gültige Datenbank!\r\n\r\n") + r.message};
    }
    // The switch has no default. An outcome value without a case ends here as an Error box with no
    // text.
    return {Error, QString()};
}

QString PreviousNotRestoredText()
{
    return QStringLiteral("Originalzustand konnte nicht wieder hergestellt werden.");
}
