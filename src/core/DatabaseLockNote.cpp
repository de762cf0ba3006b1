#include "core/DatabaseLockNote.h"

#include "platform/DbFileCheck.h"
#include "platform/DbSchema.h"
#include "platform/DbTableUse.h"
#include "platform/FileHolders.h"

#include <QDir>

namespace {

enum class Use { Locked, KeepsWritersOut, Opened };

QString sentence(const QString& folder, const QString& file, const QStringList& holders, const char* verb)
{
    return QStringLiteral("Die Datei \"") + file + QStringLiteral("\" der Datenbank im Verzeichnis \"") + folder +
           QStringLiteral("\" ") + QString::fromUtf8(verb) +
           (holders.isEmpty() ? QString() : QStringLiteral(" (Prozess ") + holders.join(QStringLiteral(", ")) + u')') +
           u'.';
}

// The first table file that another program uses as asked, told in German; else empty.
QString finding(const QString& folder, const DbSchema& schema, Use asked)
{
    for (const DbTableDef& table : schema.tables) {
        const QString path = QDir(folder).filePath(table.tableFileName());
        const DbTableUse use = TableFileUse(path);
        const QStringList holders = use.lockHolders.isEmpty() ? use.openedBy : use.lockHolders;
        // The engine's own look finds a lock whose holder the kernel does not list.
        const bool locked = use.keepsWritersOut || use.locked ||
                            (asked != Use::KeepsWritersOut && (TableFileLocked(path) || TableFileWriteLocked(path)));
        if (asked == Use::KeepsWritersOut ? use.keepsWritersOut : locked)
            return sentence(folder, table.tableFileName(), holders, "wird von einem anderen Programm gesperrt");
        if (asked == Use::Opened && !use.openedBy.isEmpty())
            return sentence(folder, table.tableFileName(), use.openedBy, "ist in einem anderen Programm geöffnet");
    }
    return QString();
}

QString withRequest(const QString& finding, const char* request)
{
    if (finding.isEmpty())
        return finding;
    return finding + QStringLiteral(" Bitte beenden Sie das andere Programm und ") + QString::fromUtf8(request);
}

const char* const kStartAgain = "starten Sie kubNEWSLETTER danach erneut.";
const char* const kTryAgain = "versuchen Sie es danach erneut.";

} // namespace

QString DatabaseLockFinding(const QString& folder, const DbSchema& schema)
{
    return finding(folder, schema, Use::Locked);
}

QString DatabaseLockNote(const QString& folder, const DbSchema& schema)
{
    return withRequest(DatabaseLockFinding(folder, schema), kStartAgain);
}

QString DatabaseConnectBlockedNote(const QString& folder, const DbSchema& schema)
{
    return withRequest(finding(folder, schema, Use::KeepsWritersOut), kStartAgain);
}

QString DatabaseLockRetryNote(const QString& folder, const DbSchema& schema)
{
    return withRequest(DatabaseLockFinding(folder, schema), kTryAgain);
}

QString DatabaseInUseRetryNote(const QString& folder, const DbSchema& schema)
{
    return withRequest(finding(folder, schema, Use::Opened), kTryAgain);
}
