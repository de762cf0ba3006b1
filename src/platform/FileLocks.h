#pragma once

#include <QList>
#include <QString>

// One lock on a file as the kernel lists it in /proc/locks: POSIX record locks (SQLite's),
// open file description locks and flock locks.
struct FileLock {
    qint64 pid = 0; // the holder; -1 for an open file description lock, whose holder the kernel does not name
    bool write = false;
    qint64 start = 0;
    qint64 end = -1; // the last byte; -1: to the file's end
};

// The locks held on file (links followed) by processes other than the calling one, waiters left
// out; empty when the file is missing or /proc/locks cannot be read. Any thread.
QList<FileLock> LocksHeldByOthers(const QString& file);

// The process as "4711 (python3)"; its name empty when /proc no longer knows it.
QString ProcessLabel(qint64 pid);
