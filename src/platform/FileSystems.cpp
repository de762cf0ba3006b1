/*
 * Path and file-system helpers over POSIX calls and Qt: resolving a path whose tail may not exist
 * yet, comparing folders and devices, flushing data to disk and asking for free space.
 */
#include "platform/FileSystems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsFileSystemPath(const QString& path)
{
    return path.startsWith(u'/');
}

QString ResolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(IsFileSystemPath(path) ? path : u'/' + path);
    QString rest;
    // Climbs to the deepest existing ancestor, collecting the missing tail; e.g. /a/b/c with only
    // /a existing ends with existing /a and rest /b/c.
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        const QFileInfo info(existing);
        rest = u'/' + info.fileName() + rest;
        existing = info.absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // When canonicalFilePath gives an empty string, the cleaned path is kept as it is.
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool SameFolder(const QString& a, const QString& b)
{
    return ResolvedPath(a) == ResolvedPath(b);
}

bool SameFileSystem(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    // A failed stat of either path gives false; equal st_dev means both lie on one mounted file
    // system.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

bool SyncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL: a file system that has nothing to sync for this kind of file.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

qint64 FreeSpaceOf(const QString& path)
{
    const QStorageInfo storage(path);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}
