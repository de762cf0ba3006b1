#pragma once

#include <QString>
#include <QStringList>

// How other processes use one table file of the database: the locks they hold on it and on its
// "-journal", "-wal" and "-shm" (SQLite's POSIX locks, from /proc/locks) and the files they have
// open. Any thread.
struct DbTableUse {
    // Another process holds a lock on one of the files.
    bool locked = false;
    // The processes holding a lock, as "4711 (python3)", each once; a holder the kernel does
    // not name (in another process namespace) is missing.
    QStringList lockHolders;
    // A lock beyond a reader's in rollback-journal mode (RESERVED, PENDING or EXCLUSIVE), or any
    // lock on the WAL's files: a connection in WAL mode, idle or not. Either keeps the program's
    // connect from setting its journal mode, and its writes from starting.
    bool keepsWritersOut = false;
    // The processes that have one of the files open, lock or not; only when asked for.
    QStringList openedBy;
};

// The locks cost a read of /proc/locks; the processes that have the files open, which withOpeners
// asks for, cost a walk through every process's open files.
DbTableUse TableFileUse(const QString& tableFile, bool withOpeners);
