/*
 * Builds the German note shown when the database folder from the settings is not a usable folder.
 * An empty name or an existing absolute folder gives an empty note, which lets callers choose
 * another message.
 */
#include "core/DatabaseFolderNote.h"

#include "platform/AppPaths.h"
#include "platform/FileSystems.h"

#include <QFileInfo>

QString DatabaseFolderMissingNote(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.trimmed().isEmpty() || (IsFileSystemPath(folder) && info.isDir()))
        return QString();
    // An existing path that is a file says "kein Verzeichnis". A missing path, or a name that is
    // no file-system path (such as a relative one), says "nicht vorhanden".
    const QString found = IsFileSystemPath(folder) && info.exists() ? QStringLiteral(" ist kein Verzeichnis.")
                                                                    : QStringLiteral(" ist nicht vorhanden.");
    return QStringLiteral("Das Datenbankverzeichnis \"") + folder + u'"' + found +
           QStringLiteral(" Bitte tragen Sie das Verzeichnis Ihrer Datenbank in den Einstellungen (Wert \"DBPath\" "
                          "in \"") +
           AppPaths::registryFile() +
           QStringLiteral("\") ein, oder spielen Sie über \"Erweitert\" > \"Datensicherung\" > \"Einspielen\" eine "
                          "Datensicherung ein.");
}
