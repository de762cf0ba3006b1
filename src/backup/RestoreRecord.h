#pragma once

#include <QString>

#include <optional>

// How far a restore got, kept in AppPaths::restoreRecordFile() so that the start after an
// interruption acts on what happened instead of guessing from the folders it finds.
struct TRestoreRecord {
    enum class Step {
        MovingAside, // the database folder is (being) moved to "ADS_OLD"; the new one is not complete
        Complete,    // the new database is complete and on the disk; "ADS_OLD" is (being) removed
        Replacing,   // the start puts "ADS_OLD" in place of a database folder it found unusable
    };
    Step step = Step::MovingAside;
    QString databaseFolder;
    // The start's recovery: where it moves the folder it sets aside, written before the move.
    QString keptAside;
    // Whether there was a database folder to move aside; without one, "ADS_OLD" holds nothing
    // and what the restore made of the folder is all there is.
    bool hadDatabase = true;

    bool operator==(const TRestoreRecord&) const = default;
};

// Whether RestoreRecord::write put the record on the disk; else why not, in German.
struct TRecordWritten {
    QString problem;

    explicit operator bool() const { return problem.isEmpty(); }
};

namespace RestoreRecord {

// Replaces the record in one step, with the file and its folder synced to the disk. Main
// thread only.
TRecordWritten write(const TRestoreRecord& record);
// The record; nothing when there is none or what lies there is no whole record: a regular file
// of at most a few KiB, every line of it complete and known, the database folder (and a
// kept-aside name, when there is one) an absolute path of the file system.
std::optional<TRestoreRecord> read();
// Whether anything but a folder lies where the record belongs, a record or not.
bool present();
// Removes the record and syncs its folder; true when there is none afterwards.
bool remove();
// Removes the temporary files of records whose writing was killed.
void removeLeftovers();

} // namespace RestoreRecord
