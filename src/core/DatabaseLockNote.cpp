/*
 * Checks each table file of a schema, in schema order, for use by another program and turns the
 * first finding into one German sentence. DatabaseUseNote adds the request to end the other
 * program, while DatabaseInUse only tests whether such a sentence exists. The use level asked
 * decides which of the lock checks count.
 */
#include "core/DatabaseLockNote.h"

#include "platform/DbFileCheck.h"
#include "platform/DbSchema.h"
#include "platform/DbTableUse.h"
#include "platform/FileHolders.h"

#include <QDir>

namespace {

// Known holders follow the verb in parentheses; for example, holders A and B give " (Prozess A,
// B).". An empty list leaves the parentheses out.
QString sentence(const QString& folder, const QString& file, const QStringList& holders, const char* verb)
{
    return QStringLiteral("Die Datei \"") + file + QStringLiteral("\" der Datenbank im Verzeichnis \"") + folder +
           QStringLiteral("\" ") + QString::fromUtf8(verb) +
           (holders.isEmpty() ? QString() : QStringLiteral(" (Prozess ") + holders.join(QStringLiteral(", ")) + u')') +
           u'.';
}

// The first table file that another program uses as far as asked, told in German; else empty.
QString finding(const QString& folder, const DbSchema& schema, DatabaseUse asked)
{
    for (const DbTableDef& table : schema.tables) {
        const QString path = QDir(folder).filePath(table.tableFileName());
        // The list of processes that have the file open is asked for only when Open is asked.
        const DbTableUse use = TableFileUse(path, asked == DatabaseUse::Open);
        // The engine's own look finds a lock whose holder the kernel does not list.
        const bool locked = use.keepsWritersOut || use.locked ||
                            (asked != DatabaseUse::Writing && (TableFileLocked(path) || TableFileWriteLocked(path)));
        // Writing counts only a lock that keeps writers out; Locked and Open count any lock. The
        // holders of the use query come first, and ProcessesHolding is used when it names none.
        if (asked == DatabaseUse::Writing ? use.keepsWritersOut : locked)
            return sentence(folder, table.tableFileName(),
                            use.lockHolders.isEmpty() ? ProcessesHolding(path) : use.lockHolders,
                            "wird von einem anderen Programm gesperrt");
        // An open file without a lock counts only for Open, and only after the lock test, so a
        // locked file is always reported as locked.
        if (asked == DatabaseUse::Open && !use.openedBy.isEmpty())
            return sentence(folder, table.tableFileName(), use.openedBy, "ist in einem anderen Programm geöffnet");
    }
    return QString();
}

} // namespace

QString DatabaseUseNote(const QString& folder, const DbSchema& schema, DatabaseUse use, LockRequest request)
{
    const QString found = finding(folder, schema, use);
    // No finding gives an empty note, with no request attached.
    if (found.isEmpty())
        return found;
    return found + QStringLiteral(" Bitte beenden Sie das andere Programm und ") +
           (request == LockRequest::StartAgain ? QStringLiteral("starten Sie kubNEWSLETTER danach erneut.")
                                               : QStringLiteral("versuchen Sie es danach erneut."));
}

bool DatabaseInUse(const QString& folder, const DbSchema& schema, DatabaseUse use)
{
    return !finding(folder, schema, use).isEmpty();
}
