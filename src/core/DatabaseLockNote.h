#pragma once

#include <QString>

struct DbSchema;

// How much of another program's use of the database counts.
enum class DatabaseUse {
    // A lock that keeps writers out: another program writing, or one in WAL mode, idle or not.
    // The program's connect could not set its journal mode, nor could it write.
    Writing,
    // Any lock, a reader's too, in any journal mode.
    Locked,
    // A file of the database open, with a lock or without.
    Open,
};

// What the user is asked to do once the other program has ended.
enum class LockRequest { StartAgain, TryAgain };

// When another program uses a table file of the database in folder as far as use asks (the locks
// on the table file and on its "-journal", "-wal" and "-shm", the files open), a German sentence
// that says so and names the processes, followed by the request; else empty. A lock is no fault
// of the database and goes once the holder ends. Main thread.
QString DatabaseUseNote(const QString& folder, const DbSchema& schema, DatabaseUse use, LockRequest request);

// Whether another program uses a table file of the database in folder as far as use asks.
bool DatabaseInUse(const QString& folder, const DbSchema& schema, DatabaseUse use);
