#pragma once

#include <QString>
#include <QStringList>

// How a backup or a restore ended. Each kind has one box (BackupResultBox), filled from the
// fields of BackupResult that the kind names.
enum class BackupOutcome {
    BackedUp,
    Restored,
    Cancelled,         // no box
    Busy,              // another long operation runs
    Overlap,           // folder (the database's), otherFolder (the work folder)
    TmpNotMade,        // message: what is left in it and why, when known
    ZipEngineError,    // code, message
    ArchiveDamaged,    // message
    DiskFull,          // message
    FileNotCopied,     // file
    CopyFailed,        // message
    CopyNotConnected,  // message
    PackFailed,        // message
    ArchiveUnsound,    // message: why the restore would refuse the archive just made
    TargetUnusable,    //
    TargetSizeUnknown, //
    MediumTooSmall,    //
    VolumeWriteFailed, // message
    ArchiveNotFound,   //
    NotDisconnected,   //
    NotReplaceable,    // folder (the database's)
    ForeignFiles,      // folder (the database's), names
    OtherFileSystem,   // folder (the database's), otherFolder (the work folder)
    OldFolderNotKept,  // folder ("ADS_OLD")
    NoRoom,            // folder (where it is missing), bytesNeeded, bytesFree
    JoinFailed,        // message
    FolderNotMoved,    // folder ("ADS_OLD")
    FolderNotMade,     // folder (the database's)
    FileNotRestored,   // file
    NotSynced,         //
    InvalidDatabase,   // message
    RecordNotWritten,  // file (the restore's record), message (why not, when known)
    DatabaseLocked,    // message: who uses the database (DatabaseUseNote); a restore's refusal
    BackupLocked,      // message: who uses the database; a backup's refusal
};

struct BackupResult {
    BackupOutcome outcome = BackupOutcome::Cancelled;
    QString folder{};
    QString otherFolder{};
    QString file{};
    QString message{}; // the engine's, the check's or the system's words
    int code = 0;      // the ZIP engine's
    QStringList names{};
    qint64 bytesNeeded = 0;
    qint64 bytesFree = 0;
    // A failed restore could not put the previous database folder back.
    bool previousNotRestored = false;

    bool succeeded() const { return outcome == BackupOutcome::BackedUp || outcome == BackupOutcome::Restored; }
};

// The result of a message of the ZIP engine: its own German box for a cancel, a damaged archive
// or one that is no ZIP archive, a missing member and a full disk, else the engine's code and
// text.
BackupResult ZipEngineResult(int code, const QString& message);

enum class BackupBoxIcon { None, Information, Warning, Error };

struct BackupBox {
    BackupBoxIcon icon = BackupBoxIcon::None; // None: no box
    QString text;
};

// The one table from a result to the box that tells the user.
BackupBox BackupResultBox(const BackupResult& result);

// The box after a failed restore whose previous database folder could not be put back.
QString PreviousNotRestoredText();
