/*
 * Decides at start, before connecting, what becomes of the database folder and a leftover
 * previous-database folder, then turns that outcome into message text. Recovery::run clears Tmp
 * and staged record files, then either follows the restore record (keepPrevious,
 * setIncompleteAside or putPreviousBack) or, without one, judges the folders by their files in
 * withoutRecord. The branch methods only fill m_result. setAside writes each candidate name to the
 * record before renaming, so a start killed mid-move leaves a record the next start resumes from.
 * DatabaseRecoveryText and TmpProblemText build their German texts from the returned
 * TDatabaseRecovery and paths from AppPaths.
 */
#include "backup/DatabaseRecovery.h"

#include "backup/KeptAsideName.h"
#include "backup/OldFolderNotice.h"
#include "backup/RemovalProblem.h"
#include "backup/RestoreRecord.h"
#include "backup/WorkFolderOverlap.h"
#include "core/DatabaseLockNote.h"
#include "platform/AppPaths.h"
#include "platform/FileSystems.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Kind = TDatabaseRecovery::Kind;
using State = TFolderVerdict::State;
using Told = OldFolderNotice::Told;

// Suffix placed between the database folder's name and the date stamp when that folder is set
// aside; setAsideBefore accepts an earlier record's name only with this same suffix.
const QString kIncomplete = QStringLiteral("_unvollständig");

// One recovery pass: run resets m_result, and the branch it picks reports only through
// m_result.kind and the other result fields.
class Recovery {
public:
    // Empty seams get the real clock and ExamineDatabaseFolder; the examine lambda captures this,
    // so it holds only while this object lives at this address.
    Recovery(const DbSchema& schema, TRecoverySeams seams) : m_schema(schema), m_seams(std::move(seams))
    {
        m_seams.files = CompletedFileOps(std::move(m_seams.files));
        if (!m_seams.now)
            m_seams.now = [] { return QDateTime::currentDateTime(); };
        if (!m_seams.examine)
            m_seams.examine = [this](const QString& folder) { return ExamineDatabaseFolder(folder, m_schema); };
    }

    TDatabaseRecovery run(const QString& databaseFolder)
    {
        const QString folder = QDir::cleanPath(databaseFolder);
        // Fields in declaration order: kind Nothing, the cleaned folder, the previous folder from
        // AppPaths, and the rest empty or false, so an early return reports Nothing with these
        // paths.
        m_result = {Kind::Nothing, folder, AppPaths::oldDatabaseFolder(), {}, false, false, {}, {}, {}};
        // An empty, non-file-system or work-folder-overlapping path returns before Tmp, the record
        // or any folder is touched.
        if (folder.trimmed().isEmpty() || !IsFileSystemPath(folder) || WorkFolderOverlapping(folder))
            return m_result;
        // Leftover staged files of a killed record write go first; read below looks only at the
        // committed record file.
        RestoreRecord::removeLeftovers();
        const QString tmp = AppPaths::tmpFolder();
        // Tmp is deleted only when something has its name; a failed deletion becomes text for
        // TmpProblemText and the recovery goes on.
        if (NameTaken(tmp) && !m_seams.files.deleteTree(tmp))
            m_result.tmpProblem = RemovalProblem(tmp);
        const std::optional<TRestoreRecord> record = RestoreRecord::read();
        // No parseable record: a file still under the record's name is stale and is removed
        // without a folder to name; no file at all means the folders alone decide.
        if (!record) {
            if (RestoreRecord::present())
                setStale(QString());
            else
                withoutRecord();
            return m_result;
        }
        // The record tells of the database folder the settings name, or of nothing.
        if (!SameFolder(record->databaseFolder, folder)) {
            // The record names another folder than the settings do: it is removed, and its folder
            // is kept only for the message.
            setStale(record->databaseFolder);
            return m_result;
        }
        // A Replacing record is what putPreviousBack leaves when a start killed during
        // withoutRecord's move wrote it; any other step counts as an interrupted restore, Complete
        // included, though its messages use completedText rather than introText.
        m_result.resumed = record->step == TRestoreRecord::Step::Replacing;
        m_result.interrupted = !m_result.resumed;
        // Complete means the new database is in place and only the previous folder is left;
        // hadDatabase false means there is no previous database to put back; otherwise the
        // previous folder returns.
        if (record->step == TRestoreRecord::Step::Complete)
            keepPrevious(*record);
        else if (!record->hadDatabase)
            setIncompleteAside(*record);
        else
            putPreviousBack(*record);
        return m_result;
    }

private:
    // A record that is no whole one, or one of another folder, proves nothing: it goes, and
    // nothing is moved.
    void setStale(const QString& recordFolder)
    {
        // Nothing is moved either way; the kind only tells whether the record file could be
        // removed.
        m_result.kind = RestoreRecord::remove() ? Kind::StaleRecordRemoved : Kind::StaleRecordKept;
        m_result.staleRecordFolder = recordFolder;
    }

    // Where an earlier start set path aside, as its record says, when that is a name it gives.
    QString setAsideBefore(const TRestoreRecord& record, const QString& path, const QString& suffix) const
    {
        // Example: path "/d/DB", suffix kIncomplete, and an existing record.keptAside
        // "/d/DB_unvollständig_" plus 8 digits, "_", 6 digits and "_2" gives that name; a name in
        // another folder, with another stem, or absent gives empty, so a record cannot steer the
        // recovery to an arbitrary folder.
        if (IsDatedName(record.keptAside, path + suffix) && NameTaken(record.keptAside))
            return record.keptAside;
        return QString();
    }

    // Before the new database was complete, or while an earlier start replaced an unusable
    // database folder: "ADS_OLD" holds the database.
    void putPreviousBack(TRestoreRecord record)
    {
        const QString& folder = m_result.databaseFolder;
        // No previous folder to move back: either no rename happened yet, or both did and only the
        // record's removal was lost.
        if (!QFileInfo(m_result.previous).isDir()) {
            // Nothing was moved yet, or all was: only a finished recovery leaves its name behind.
            const QString kept = setAsideBefore(record, folder, kIncomplete);
            // Both renames done: the database folder is back and the dated name exists, so
            // Recovered is reported with it; otherwise kind stays Nothing. The record goes in both
            // cases.
            if (!kept.isEmpty() && QFileInfo(folder).isDir()) {
                m_result.kind = Kind::Recovered;
                m_result.keptAside = kept;
            }
            RestoreRecord::remove();
            return;
        }
        // The unusable database folder moves aside first to free its name; movedNow false means it
        // was not there at all, moved already by an earlier start or never created.
        const std::optional<bool> movedNow = setAside(folder, kIncomplete, record);
        if (!movedNow) {
            m_result.kind = Kind::NotMoved;
            return;
        }
        // The previous folder could not take the name: a folder moved aside in this run is renamed
        // back, both stay where they were, and the record is not removed.
        if (!m_seams.files.rename(m_result.previous, folder)) {
            if (*movedNow)
                m_seams.files.rename(m_result.keptAside, folder);
            m_result.keptAside.clear();
            m_result.kind = Kind::NotMoved;
            return;
        }
        m_result.kind = Kind::Recovered;
        RestoreRecord::remove();
    }

    // A restore into a folder that was not there, interrupted before it was complete: there is
    // no previous database, and the incomplete folder is kept under a name of its own.
    void setIncompleteAside(TRestoreRecord record)
    {
        // nullopt means the folder exists but could not be renamed, or a record write refused the
        // name; the record then stays for the next start.
        if (!setAside(m_result.databaseFolder, kIncomplete, record)) {
            m_result.kind = Kind::IncompleteNotMoved;
            return;
        }
        // An empty keptAside means the folder was not there and no earlier move is on record, so
        // kind stays Nothing and there is nothing to tell.
        if (!m_result.keptAside.isEmpty())
            m_result.kind = Kind::IncompleteSetAside;
        RestoreRecord::remove();
    }

    // Keeps path under a dated name after suffix, each name written to record before it is
    // tried; m_result.keptAside is where it lies, also when an earlier start moved it as record
    // says. Nothing when it could not be moved, else whether it was moved now.
    std::optional<bool> setAside(const QString& path, const QString& suffix, TRestoreRecord& record)
    {
        // Path already gone: an earlier start may have moved it, and its recorded name is adopted
        // only when setAsideBefore accepts it; false says nothing moved now.
        if (!NameTaken(path)) {
            m_result.keptAside = setAsideBefore(record, path, suffix);
            return false;
        }
        // beforeMove stores each candidate in the record and writes it; a failed write stops
        // MoveAside, so no rename ever targets a name the record does not hold.
        const std::optional<QString> kept = MoveAside(path, DatedName(path + suffix, m_seams.now()),
                                                      m_seams.files.rename, [&record](const QString& candidate) {
                                                          record.keptAside = candidate;
                                                          return bool(RestoreRecord::write(record));
                                                      });
        if (!kept)
            return std::nullopt;
        m_result.keptAside = *kept;
        return true;
    }

    // After the new database was complete: what is left of "ADS_OLD" is kept, never deleted.
    void keepPrevious(TRestoreRecord record)
    {
        // The previous folder is set aside with no suffix, so its new name is its own name plus
        // the date stamp.
        if (!setAside(m_result.previous, QString(), record)) {
            m_result.kind = Kind::OldNotKept;
            return;
        }
        if (!m_result.keptAside.isEmpty())
            m_result.kind = Kind::OldKept;
        RestoreRecord::remove();
    }

    // An "ADS_OLD" that no record explains: only facts replace the database folder.
    void withoutRecord()
    {
        const QString& previous = m_result.previous;
        // Without a previous folder nothing is moved and kind stays Nothing.
        if (!QFileInfo(previous).isDir()) {
            OldFolderNotice::forget();
            return;
        }
        // told is what an earlier start reported for this previous folder; it keeps the engine
        // check and the message to one time.
        const Told told = OldFolderNotice::told(previous);
        TFolderVerdict found = DatabaseFilesPresent(m_result.databaseFolder, m_schema);
        // Files present: when anything was told already, return before the engine check, so later
        // starts cost only this file look.
        if (found.state == State::Intact) {
            if (told != Told::Nothing)
                return;
            // The costly engine check runs only for a folder whose files all exist and only when
            // nothing has been told yet.
            found = m_seams.examine(m_result.databaseFolder);
            // Nothing is said and nothing remembered: the next start checks once the program's
            // connect has rolled the other program's journal back.
            if (found.state == State::Pending)
                return;
            // Another program keeps the connect out (in WAL mode the check reads past it): the
            // connect's box names it, and a later start tells of "ADS_OLD".
            if (found.state == State::Intact && DatabaseInUse(m_result.databaseFolder, m_schema, DatabaseUse::Writing))
                return;
        } else if (told == Told::Incomplete) {
            // Files missing, but this previous folder was already reported as incomplete: nothing
            // new to say.
            return;
        }
        m_result.found = found;
        // An intact database beside a previous folder: nothing moves, and Left is remembered so
        // the message appears once.
        if (found.state == State::Intact) {
            m_result.kind = Kind::OldLeft;
            OldFolderNotice::remember(previous, Told::Left);
            return;
        }
        // Anything but Missing, Incomplete or Damaged, such as busy, locked or unreadable, is no
        // ground for replacement: reported as Unreadable, nothing moves.
        if (!found.replaceable()) {
            m_result.kind = Kind::Unreadable;
            return;
        }
        // The previous folder gets the full engine check too; it replaces the database only when
        // Intact.
        const TFolderVerdict previousFound = m_seams.examine(previous);
        if (previousFound.state != State::Intact) {
            m_result.kind = Kind::PreviousIncomplete;
            // Remembered only when the previous folder is itself missing, incomplete or damaged,
            // so a merely locked one is checked again at the next start.
            if (previousFound.replaceable())
                OldFolderNotice::remember(previous, Told::Incomplete);
            return;
        }
        // A Replacing record with no kept-aside name; putPreviousBack writes it to disk with each
        // candidate, so a start killed mid-move is resumed with resumed set.
        putPreviousBack({TRestoreRecord::Step::Replacing, m_result.databaseFolder, {}});
    }

    const DbSchema& m_schema;
    TRecoverySeams m_seams;
    // Filled by run and the branch methods, and returned by value.
    TDatabaseRecovery m_result;
};

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// What the start found, when no record told it.
QString foundText(const TDatabaseRecovery& r)
{
    const QString database = QStringLiteral("Die Datenbank im Verzeichnis ") + quoted(r.databaseFolder);
    const TFolderVerdict& f = r.found;
    switch (f.state) {
    // Intact and Pending give an empty string: there is nothing about the folder to report.
    case State::Intact:
    case State::Pending:
        break;
    case State::Missing:
        return QStringLiteral("Das Datenbankverzeichnis ") + quoted(r.databaseFolder) + QStringLiteral(" fehlt.");
    case State::Incomplete:
        return database + QStringLiteral(" ist nicht vollständig: die Datei ") + quoted(f.file) +
               QStringLiteral(" fehlt oder ist leer.");
    case State::Damaged:
        return database + QStringLiteral(" ist beschädigt (") + f.file + QStringLiteral(": ") + f.message +
               QStringLiteral(").");
    case State::Unreadable:
        // A lock names the holding processes from message when there are any; other read failures
        // show the file and the engine's message.
        if (f.locked)
            return database + QStringLiteral(" wird von einem anderen Programm gesperrt") +
                   (f.message.isEmpty() ? QString() : QStringLiteral(" (Prozess ") + f.message + u')') +
                   QStringLiteral(".");
        return database + QStringLiteral(" konnte nicht gelesen werden (") + f.file + QStringLiteral(": ") + f.message +
               QStringLiteral(").");
    }
    return QString();
}

QString introText(const TDatabaseRecovery& r)
{
    // resumed and interrupted exclude each other; with neither, no record was read and foundText
    // describes what the folder check found.
    if (r.resumed)
        return QStringLiteral("Ein früherer Start wurde beendet, während er die nicht verwendbare Datenbank im "
                              "Verzeichnis ") +
               quoted(r.databaseFolder) + QStringLiteral(" durch die vorherige ersetzte.\r\n\r\n");
    if (r.interrupted)
        return QStringLiteral("Das Einspielen einer Datensicherung wurde unterbrochen. Die Datenbank im Verzeichnis ") +
               quoted(r.databaseFolder) + QStringLiteral(" ist nicht vollständig.\r\n\r\n");
    return foundText(r) + QStringLiteral("\r\n\r\n");
}

// The folder the start set aside, named by what it found there.
QString setAsideText(const TDatabaseRecovery& r)
{
    // Example: no record and Damaged gives the damaged wording; resumed gives the unusable
    // wording; an interrupted restore, or no record with Missing or Incomplete, gives the
    // incomplete wording.
    if (!r.interrupted && r.found.state == State::Damaged)
        return QStringLiteral("Das beschädigte Datenbankverzeichnis");
    if (r.resumed)
        return QStringLiteral("Das nicht verwendbare Datenbankverzeichnis");
    return QStringLiteral("Das unvollständige Datenbankverzeichnis");
}

QString noPreviousText()
{
    return QStringLiteral("Vor dem Einspielen gab es dieses Verzeichnis nicht, also auch keine vorherige Datenbank. ");
}

QString completedText(const TDatabaseRecovery& r)
{
    return QStringLiteral("Das Einspielen einer Datensicherung nach ") + quoted(r.databaseFolder) +
           QStringLiteral(" wurde abgeschlossen, das Programm aber beendet, bevor das Verzeichnis ") +
           quoted(r.previous) + QStringLiteral(" mit der vorherigen Datenbank entfernt war.\r\n\r\n");
}

// A record the start did not act on.
QString staleRecordText(const TDatabaseRecovery& r)
{
    const QString file = QStringLiteral("Die Datei ") + quoted(AppPaths::restoreRecordFile());
    const QString found =
        r.staleRecordFolder.isEmpty()
            ? QString(file + QStringLiteral(" enthält keinen vollständigen Stand eines Einspielens."))
            : QString(file + QStringLiteral(" hält den Stand eines Einspielens in das Verzeichnis ") +
                      quoted(r.staleRecordFolder) + QStringLiteral(" fest; die Einstellungen nennen aber ") +
                      quoted(r.databaseFolder) + QStringLiteral(" als Datenbankverzeichnis."));
    // The middle sentence depends on whether the record file could be removed; the text always
    // ends by saying no folder changed.
    return found +
           (r.kind == Kind::StaleRecordRemoved ? QStringLiteral(" Sie gilt daher nicht und wurde entfernt.")
                                               : QStringLiteral(" Sie gilt daher nicht, konnte aber nicht entfernt "
                                                                "werden.")) +
           QStringLiteral(" Kein Verzeichnis wurde verändert.");
}

} // namespace

// The Recovery is a temporary used for one run, so the this captured by examine stays valid
// throughout.
TDatabaseRecovery RecoverDatabaseFolder(const QString& databaseFolder, const DbSchema& schema, TRecoverySeams seams)
{
    return Recovery(schema, std::move(seams)).run(databaseFolder);
}

QString DatabaseRecoveryText(const TDatabaseRecovery& r)
{
    // One text per kind, with paragraphs joined by two CR LF pairs; Nothing returns the empty
    // string at the end.
    switch (r.kind) {
    case Kind::Nothing:
        break;
    case Kind::Recovered: {
        QString text = introText(r) + QStringLiteral("Die vorherige Datenbank aus ") + quoted(r.previous) +
                       QStringLiteral(" wurde wieder nach ") + quoted(r.databaseFolder) +
                       QStringLiteral(" verschoben.");
        // keptAside is empty when the unusable folder was not there, so the set-aside sentence is
        // left out.
        if (!r.keptAside.isEmpty())
            text += QStringLiteral("\r\n\r\n") + setAsideText(r) + QStringLiteral(" wurde in ") + quoted(r.keptAside) +
                    QStringLiteral(" umbenannt.");
        return text;
    }
    case Kind::PreviousIncomplete:
        return introText(r) + QStringLiteral("Das Verzeichnis ") + quoted(r.previous) +
               QStringLiteral(" aus einem früheren Einspielen enthält ebenfalls keine vollständige Datenbank. "
                              "Beide Verzeichnisse bleiben unverändert.");
    case Kind::NotMoved:
        return introText(r) + QStringLiteral("Die vorherige Datenbank in ") + quoted(r.previous) +
               QStringLiteral(" konnte nicht zurück verschoben werden. Beide Verzeichnisse bleiben unverändert.");
    case Kind::OldKept:
        return completedText(r) + QStringLiteral("Was davon noch da war, liegt jetzt in ") + quoted(r.keptAside) +
               QStringLiteral("; Sie können es löschen, wenn Sie es nicht mehr brauchen.");
    case Kind::OldNotKept:
        return completedText(r) + QStringLiteral("Das Verzeichnis ") + quoted(r.previous) +
               QStringLiteral(" konnte nicht umbenannt werden und bleibt unverändert.");
    case Kind::OldLeft:
        return QStringLiteral("Neben der Datenbank im Verzeichnis ") + quoted(r.databaseFolder) +
               QStringLiteral(" liegt das Verzeichnis ") + quoted(r.previous) +
               QStringLiteral(
                   " aus einem früheren Einspielen. Die Datenbank ist vollständig und bleibt unverändert; ") +
               quoted(r.previous) + QStringLiteral(" wird nicht verwendet und kann gelöscht werden.");
    case Kind::IncompleteSetAside:
        return introText(r) + noPreviousText() + QStringLiteral("Das unvollständige Datenbankverzeichnis wurde in ") +
               quoted(r.keptAside) + QStringLiteral(" umbenannt. Bitte spielen Sie die Datensicherung erneut ein.");
    case Kind::IncompleteNotMoved:
        return introText(r) + noPreviousText() +
               QStringLiteral("Das unvollständige Datenbankverzeichnis konnte nicht umbenannt werden und bleibt "
                              "unverändert.");
    // The request to close the other program is added only when the verdict says the folder is
    // locked.
    case Kind::Unreadable:
        return foundText(r) + QStringLiteral("\r\n\r\nDie Datenbank und das Verzeichnis ") + quoted(r.previous) +
               QStringLiteral(" bleiben unverändert.") +
               (r.found.locked ? QStringLiteral(" Bitte beenden Sie das andere Programm und starten Sie "
                                                "kubNEWSLETTER danach erneut.")
                               : QString());
    case Kind::StaleRecordRemoved:
    case Kind::StaleRecordKept:
        return staleRecordText(r);
    }
    return QString();
}

QString TmpProblemText(const TDatabaseRecovery& r)
{
    // Empty without a problem, so a caller can show the box only for non-empty text.
    if (r.tmpProblem.isEmpty())
        return QString();
    return QStringLiteral("Das temporäre Verzeichnis ") + quoted(AppPaths::tmpFolder()) +
           QStringLiteral(" konnte nicht entfernt werden.\r\n\r\n") + r.tmpProblem + u'.';
}
