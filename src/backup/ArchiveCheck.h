#pragma once

#include "backup/BackupResult.h"

#include <QString>

#include <optional>

struct DbSchema;
class TZipEngine;
class TZipEvents;

// What the check of a backup archive found.
struct TArchiveCheck {
    // Why the restore refuses the archive; nothing when it passes.
    std::optional<BackupResult> refusal;
    // The bytes the database files take once extracted (when it passes).
    qint64 extractedSize = 0;
};

// The restore's checks of a backup archive, made before any member is extracted whole, and by
// the backup on the archive it has just written: each database file (TDBFiles) is a member; an
// index file begins with the first line of its table's index text; a table file begins with an
// SQLite header whose page size times page count is a valid size, and that size is the member's
// size in the archive's directory. A refusal is InvalidDatabase with the finding in German, or
// the engine's message as events have it (Cancelled when it gave none). Reads only the members'
// first bytes. Main thread only.
TArchiveCheck CheckBackupArchive(TZipEngine& engine, const TZipEvents& events, const QString& archive,
                                 const DbSchema& schema);
