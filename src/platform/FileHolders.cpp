/*
 * Finds the other processes that have a file open by walking /proc, comparing each process's
 * descriptor links with the file's canonical path.
 */
#include "platform/FileHolders.h"

#include "platform/FileLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList ProcessesHolding(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    // A missing file has no canonical path, so no process can be listed for it.
    if (target.isEmpty())
        return {};
    const QString self = QString::number(QCoreApplication::applicationPid());
    QStringList holders;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || pid.toLongLong() <= 0)
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() != target)
                continue;
            holders.append(ProcessLabel(pid.toLongLong()));
            // One matching descriptor is enough; a process is listed once however many descriptors
            // it has on the file.
            break;
        }
    }
    return holders;
}
