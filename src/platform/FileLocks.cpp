/*
 * Reads the kernel's lock table in /proc/locks and keeps the lines whose device and inode match
 * the file's stat, leaving out waiters and the calling process. ProcessLabel turns a process id
 * into the label used wherever holders are listed.
 */
#include "platform/FileLocks.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// At most this many bytes of /proc/locks are read; lines past it are not seen.
constexpr qint64 kLocksFileLimit = 4 * 1024 * 1024;

// "fe:00:10954824": the device's major and minor number in hex, the inode in decimal.
bool sameFile(const QByteArray& field, const struct stat& info)
{
    const QList<QByteArray> parts = field.split(':');
    if (parts.size() != 3)
        return false;
    bool ok[3] = {};
    const qulonglong major = parts[0].toULongLong(&ok[0], 16);
    const qulonglong minor = parts[1].toULongLong(&ok[1], 16);
    const qulonglong inode = parts[2].toULongLong(&ok[2], 10);
    // Matching by device and inode finds the lock whatever path was used to open the file; e.g.
    // "fe:00:10954824" gives major 0xfe, minor 0 and inode 10954824.
    return ok[0] && ok[1] && ok[2] && major == ::major(info.st_dev) && minor == ::minor(info.st_dev) &&
           inode == qulonglong(info.st_ino);
}

} // namespace

QList<FileLock> LocksHeldByOthers(const QString& file)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    const qint64 self = QCoreApplication::applicationPid();
    QList<FileLock> found;
    // "1: POSIX  ADVISORY  READ 1885 fe:00:10954822 1073741826 1073742335"; a waiter's line
    // carries "->" after the number.
    for (const QByteArray& line : locks.read(kLocksFileLimit).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // After simplified(), the fields are the index, type, kind, READ or WRITE, pid,
        // device:inode, start and end; a waiter's "->" shifts them, so such lines are dropped.
        if (fields.size() < 8 || fields[1] == "->" || !sameFile(fields[5], info))
            continue;
        FileLock lock;
        lock.pid = fields[4].toLongLong();
        lock.write = fields[3] == "WRITE";
        lock.start = fields[6].toLongLong();
        lock.end = fields[7] == "EOF" ? -1 : fields[7].toLongLong();
        if (lock.pid != self)
            found.append(lock);
    }
    return found;
}

QString ProcessLabel(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    // comm ends in a newline, which trimmed() removes.
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.read(256)).trimmed() : QString();
    return QString::number(pid) + QStringLiteral(" (") + name + u')';
}
