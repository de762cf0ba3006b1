#pragma once

#include <QString>

struct DbSchema;

// When another program holds a table file of the database in folder under a lock (a reader's or
// a writer's, in any journal mode: the locks on the table file and its "-journal", "-wal" and
// "-shm"), a German sentence that says so and names the processes that hold it; else empty. A
// lock is no fault of the database and goes once the holder ends.
QString DatabaseLockFinding(const QString& folder, const DbSchema& schema);

// DatabaseLockFinding with the request to end the other program and start again, for the box
// of a failed connect; empty when there is no lock.
QString DatabaseLockNote(const QString& folder, const DbSchema& schema);

// DatabaseLockNote, but only for a lock that keeps the connect from setting the journal mode
// (another program in WAL mode, or one writing): such a connect would wait and then fail.
QString DatabaseConnectBlockedNote(const QString& folder, const DbSchema& schema);

// DatabaseLockFinding with the request to end the other program and try again, for a backup or
// a restore that met the lock; empty when there is no lock.
QString DatabaseLockRetryNote(const QString& folder, const DbSchema& schema);

// DatabaseLockRetryNote, and without a lock the same for another program that merely has a file
// of the database open: a restore must not replace the files under it. Empty when no other
// program uses the database.
QString DatabaseInUseRetryNote(const QString& folder, const DbSchema& schema);
