/*
 * Restores the database folder from a backup archive and keeps the old folder until the new one
 * has passed its check. execute takes the busy guard, asks for the archive and a confirmation,
 * empties "Tmp", runs the preflight refusals and disconnects; only then does restore open the
 * progress window. restore extracts the database members into "Tmp", first joining a split set
 * from copied volumes, and checks that there is room. replaceDatabase then writes the record,
 * renames the folder to "ADS_OLD", makes it anew, copies the files in, syncs and checks them, and
 * removes "ADS_OLD". Every failure after the record is written, except a failed rename, goes
 * through rolledBack, and every return after "Tmp" is made deletes it again.
 */
#include "backup/RestoreRun.h"

#include "backup/ArchiveCheck.h"
#include "backup/BackupReporting.h"
#include "backup/KeptAsideName.h"
#include "backup/RemovalProblem.h"
#include "backup/RestoreRecord.h"
#include "backup/WorkFolderOverlap.h"
#include "backup/ZipEvents.h"
#include "core/DatabaseLockNote.h"
#include "core/Records.h"
#include "platform/AppPaths.h"
#include "platform/BusyGuard.h"
#include "platform/DbConnection.h"
#include "platform/DbSchema.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystems.h"
#include "platform/PrivateFiles.h"
#include "platform/ZipEngine.h"
#include "platform/ZipVolumeJoiner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Both bar maxima during the extraction; replaceDatabase sets its own maxima once the files are
// out.
constexpr int kBarMaximum = 10001;

// Lists every name in the folder, hidden and system entries included, so that preflight sees every
// file; a missing or unreadable folder gives an empty list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The database files and the side files SQLite may leave beside a table file.
bool belongsToDatabase(const QString& name, const QStringList& files)
{
    // The comparison is case-sensitive, and only ".ADT" files get side files: with files {"A.ADT",
    // "B.IDX"}, "A.ADT-wal" belongs but "B.IDX-wal" does not.
    for (const QString& file : files) {
        if (name == file)
            return true;
        if (file.endsWith(QLatin1String(".ADT"))) {
            for (const char* side : {"-journal", "-wal", "-shm"}) {
                if (name == file + QLatin1String(side))
                    return true;
            }
        }
    }
    return false;
}

// The one result that every cancel returns, and also what extract reports when the zip events
// carry no message of their own.
const BackupResult kCancelled{BackupOutcome::Cancelled};

} // namespace

// Keeps each operation that was given and fills only the empty ones, so a test can replace a
// single operation and keep the rest real.
TRestoreFileOps CompletedFileOps(TRestoreFileOps files)
{
    if (!files.rename)
        files.rename = [](const QString& from, const QString& to) { return QDir().rename(from, to); };
    // The folder's parent must exist: a rollback removes only the folder itself.
    if (!files.makeFolder)
        files.makeFolder = [](const QString& folder) { return QDir().mkdir(folder, PrivateFiles::kFolderPermissions); };
    // A copy keeps the rights of its source.
    if (!files.copy) {
        // The new database folder is always freshly made, so the target never exists yet; a failed
        // setPermissions counts as a failed copy.
        files.copy = [](const QString& from, const QString& to) {
            return QFile::copy(from, to) && QFile::setPermissions(to, PrivateFiles::kFilePermissions);
        };
    }
    if (!files.deleteTree)
        files.deleteTree = DeleteDirectoryTree;
    return files;
}

// cleanPath drops a trailing slash and "." parts, e.g. "/data/db/" becomes "/data/db", so that the
// "/" joins and comparisons below see one spelling; disconnect is kept as given.
TRestoreRun::TRestoreRun(const QString& databaseFolder, const DbSchema& schema, IBackupProgress& progress,
                         IBackupQuestions& questions, TRestoreRunSeams seams)
    : m_databaseFolder(QDir::cleanPath(databaseFolder)), m_schema(schema), m_progress(progress), m_questions(questions),
      m_seams(std::move(seams))
{
    m_seams.files = CompletedFileOps(std::move(m_seams.files));
    if (!m_seams.freeSpace)
        m_seams.freeSpace = FreeSpaceOf;
    if (!m_seams.now)
        m_seams.now = [] { return QDateTime::currentDateTime(); };
}

BackupResult TRestoreRun::execute()
{
    // Returns Busy before the user is asked anything when the guard cannot be taken; the guard is
    // held until execute returns.
    BusyGuard busy(QStringLiteral("Einspielen"));
    if (!busy.acquired())
        return {BackupOutcome::Busy};
    // The archive is chosen and confirmed before any folder is looked at or changed, so cancelling
    // either question leaves everything as it was.
    const std::optional<QString> archive = m_questions.chooseArchive();
    if (!archive)
        return kCancelled;
    if (!QFileInfo(*archive).isFile())
        return {BackupOutcome::ArchiveNotFound};
    if (!m_questions.confirmRestore(QFileInfo(*archive).fileName()))
        return kCancelled;
    // Checked before "Tmp" is emptied: if the database folder lay inside "Tmp" or the other way
    // round, emptying it would reach the database.
    if (const std::optional<QString> work = WorkFolderOverlapping(m_databaseFolder))
        return {.outcome = BackupOutcome::Overlap, .folder = m_databaseFolder, .otherFolder = *work};

    // A file left by an earlier run must never be taken for an extracted one.
    const QString tmp = AppPaths::tmpFolder();
    if (!MakeEmptyFolder(tmp))
        return {.outcome = BackupOutcome::TmpNotMade, .message = RemovalProblem(tmp)};
    // From here on every return deletes "Tmp". Scope guards unwind in reverse order, so on the way
    // out the progress window closes first and "Tmp" goes after it.
    auto removeTmp = qScopeGuard([this, &tmp] { m_seams.files.deleteTree(tmp); });
    // All refusals come before the disconnect, so a refused restore leaves the connection open.
    if (std::optional<BackupResult> refused = preflight())
        return *refused;
    if (!m_seams.disconnect())
        return {BackupOutcome::NotDisconnected};

    // The finish guard runs on every return of restore, whether it succeeded, was cancelled or
    // failed.
    m_progress.open();
    auto finish = qScopeGuard([this] {
        m_progress.showStep(QStringLiteral("Einspielen wird abgeschlossen"));
        m_progress.showFile(QString());
        m_progress.setBarMaxima(1, 1);
        m_progress.refresh();
        m_progress.close();
    });
    return restore(*archive);
}

BackupResult TRestoreRun::restore(const QString& archive)
{
    m_progress.showTitle(QStringLiteral("Einspielen..."));
    m_progress.showStep(QStringLiteral("Sicherungsdatei wird entpackt"));
    m_progress.setBarMaxima(kBarMaximum, kBarMaximum);
    if (m_progress.cancelRequested())
        return kCancelled;
    // The events attached to the engine collect its messages; extract treats any message there as
    // a failure, even when the engine reported success.
    TZipEvents events(m_progress);
    TZipEngine engine;
    events.attach(engine);
    const BackupResult extracted = extract(engine, events, archive);
    if (!extracted.succeeded())
        return extracted;
    // The database folder is touched only after every member has been extracted, so a broken
    // archive leaves the folder unchanged.
    return replaceDatabase();
}

std::optional<BackupResult> TRestoreRun::preflight()
{
    const QString& folder = m_databaseFolder;
    // A folder that cannot be deleted again could be neither rolled back nor replaced.
    if (!DirectoryTreeDeletable(folder))
        return BackupResult{.outcome = BackupOutcome::NotReplaceable, .folder = folder};
    const bool exists = QFileInfo(folder).isDir();
    if (exists) {
        // A folder holding only database files and their side files passes. With "A.ADT",
        // "A.ADT-wal" and "notes.txt", the names are ["notes.txt"] and the restore is refused. A
        // missing folder skips this check.
        const QStringList files = TDBFiles().Items;
        QStringList foreign;
        for (const QString& name : entriesOf(folder)) {
            if (!belongsToDatabase(name, files))
                foreign.append(name);
        }
        if (!foreign.isEmpty())
            return BackupResult{.outcome = BackupOutcome::ForeignFiles, .folder = folder, .names = foreign};
    }
    // The folder is moved aside by a rename, which cannot cross file systems.
    const QString onDisk = exists ? folder : QFileInfo(folder).absolutePath();
    if (QFileInfo(onDisk).isDir() && !SameFileSystem(onDisk, AppPaths::workFolder()))
        return BackupResult{
            .outcome = BackupOutcome::OtherFileSystem, .folder = folder, .otherFolder = AppPaths::workFolder()};
    // This is the first of the two lock checks; replaceDatabase looks again just before the move.
    if (std::optional<BackupResult> locked = lockedByAnother())
        return locked;
    // An earlier "ADS_OLD" may hold the only copy of an earlier database.
    const QString old = AppPaths::oldDatabaseFolder();
    // A link is moved aside as it is, even one to nowhere; what it points to is not touched.
    if (NameTaken(old)) {
        // Uses the now seam for the dated name; the name it returns is the one the user is told
        // about.
        const std::optional<QString> kept = MoveAside(old, DatedName(old, m_seams.now()), m_seams.files.rename);
        if (!kept)
            return BackupResult{.outcome = BackupOutcome::OldFolderNotKept, .folder = old};
        m_questions.oldFolderKept(old, *kept);
    }
    return std::nullopt;
}

std::optional<BackupResult> TRestoreRun::lockedByAnother()
{
    // Replaced under another program, the database would take that program's reads and writes
    // along into "ADS_OLD", whatever its journal mode.
    const QString note = DatabaseUseNote(m_databaseFolder, m_schema, DatabaseUse::Open, LockRequest::TryAgain);
    if (note.isEmpty())
        return std::nullopt;
    return BackupResult{.outcome = BackupOutcome::DatabaseLocked, .message = note};
}

std::optional<BackupResult> TRestoreRun::roomFor(qint64 bytes)
{
    const QString tmp = AppPaths::tmpFolder();
    // As in preflight, a folder that does not exist is judged by its parent, where it will be
    // made.
    const QString onDisk =
        QFileInfo(m_databaseFolder).isDir() ? m_databaseFolder : QFileInfo(m_databaseFolder).absolutePath();
    const qint64 tmpFree = m_seams.freeSpace(tmp);
    const qint64 databaseFree = m_seams.freeSpace(onDisk);
    const auto noRoom = [bytes](const QString& folder, qint64 needed, qint64 free) {
        return BackupResult{
            .outcome = BackupOutcome::NoRoom, .folder = folder, .bytesNeeded = needed, .bytesFree = free};
    };
    // Unknown free space does not stop the restore: a failed write still rolls back.
    if (tmpFree < 0 || databaseFree < 0)
        return std::nullopt;
    // The files are extracted into "Tmp" and copied from there into the new database folder.
    if (SameFileSystem(tmp, onDisk)) {
        // On one file system the extracted copy and the copied-in copy exist side by side until
        // "Tmp" is deleted: for 500 MB that means 1000 MB free. On two file systems each needs 500
        // MB.
        if (tmpFree < 2 * bytes)
            return noRoom(tmp, 2 * bytes, tmpFree);
        return std::nullopt;
    }
    if (tmpFree < bytes)
        return noRoom(tmp, bytes, tmpFree);
    if (databaseFree < bytes)
        return noRoom(onDisk, bytes, databaseFree);
    return std::nullopt;
}

BackupResult TRestoreRun::extract(TZipEngine& engine, const TZipEvents& events, const QString& archivePath)
{
    const QString dir = AppPaths::tmpFolder();
    // The message the zip events collected, or a cancel when there is none.
    const auto failed = [&events] { return events.message().value_or(kCancelled); };
    QString path = archivePath;
    // A split set is joined into "Tmp" under the last volume's file name, from parts copied into
    // "Tmp/Teile"; the archive check and the extraction then read the joined file.
    if (ZipVolumeJoiner::isSplitSet(archivePath)) {
        path = dir + u'/' + QFileInfo(archivePath).fileName();
        if (std::optional<BackupResult> refused = joinVolumes(archivePath, dir + QStringLiteral("/Teile"), path))
            return *refused;
    }
    const TArchiveCheck check = CheckBackupArchive(engine, events, path, m_schema);
    if (check.refusal)
        return *check.refusal;
    // extractedSize from the archive check gives the size that roomFor weighs.
    if (std::optional<BackupResult> noRoom = roomFor(check.extractedSize))
        return *noRoom;
    const QStringList files = TDBFiles().Items;
    // Only the database files are extracted; any other member of the archive stays in it.
    if (!engine.extract(path, dir, files) || events.message())
        return failed();
    return {BackupOutcome::Restored};
}

std::optional<BackupResult> TRestoreRun::joinVolumes(const QString& lastVolume, const QString& partsFolder,
                                                     const QString& target)
{
    // The parts may lie on several media, which are taken out again: each is copied first.
    if (!PrivateFiles::makeFolder(partsFolder))
        return BackupResult{BackupOutcome::TmpNotMade};
    // Judging from its arguments, copyVolumes is given askForVolume to ask for the folder of a
    // volume; the join runs only when every copy succeeded.
    ZipVolumeJoiner::Result result = ZipVolumeJoiner::copyVolumes(
        lastVolume, partsFolder,
        [this](int part, const QString& name, const QString& folder) { return askForVolume(part, name, folder); });
    if (result.ok)
        result = ZipVolumeJoiner::join(partsFolder + u'/' + QFileInfo(lastVolume).fileName(), target);
    // The copied parts are deleted whatever the result; the joined archive stays in "Tmp" until
    // execute deletes that folder. A cancel wins over a full disk, and a full disk over any other
    // failure.
    m_seams.files.deleteTree(partsFolder);
    if (result.cancelled)
        return kCancelled;
    if (result.diskFull)
        return BackupResult{.outcome = BackupOutcome::DiskFull, .message = result.message};
    if (!result.ok)
        return BackupResult{.outcome = BackupOutcome::JoinFailed, .message = result.message};
    return std::nullopt;
}

std::optional<QString> TRestoreRun::askForVolume(int part, const QString& name, const QString& folder)
{
    // Loops until an answer settles it: closing the folder chooser asks for the medium again
    // rather than cancelling the restore.
    for (;;) {
        const MediumAnswer answer = m_questions.askForVolume(part, name, folder);
        if (answer == MediumAnswer::Cancel)
            return std::nullopt;
        if (answer == MediumAnswer::SameFolder)
            return folder;
        if (std::optional<QString> chosen = m_questions.chooseVolumeFolder(part, folder))
            return chosen;
    }
}

BackupResult TRestoreRun::replaceDatabase()
{
    m_progress.showStep(QStringLiteral("Datenbankdateien werden bearbeitet"));
    m_progress.showFile(QString());
    // The total bar counts the lock-and-record step, the move, and one step per copied file: with
    // 3 files it runs to 5.
    m_progress.setBarMaxima(1, int(TDBFiles().Items.size()) + 2);
    m_progress.pause();
    if (m_progress.cancelRequested())
        return kCancelled;

    const QString old = AppPaths::oldDatabaseFolder();
    m_progress.stepTotalBar();
    m_progress.refresh();
    // A cancel seen here is remembered and acted on only after the move step, through a roll-back.
    bool cancelled = m_progress.cancelRequested();
    // The last look before anything is moved: a lock taken since the first one still refuses.
    if (std::optional<BackupResult> locked = lockedByAnother())
        return *locked;
    // The start after an interruption learns from the record how far the restore got.
    const bool hadDatabase = QFileInfo(m_databaseFolder).isDir();
    // The record is written before the rename, so a kill between the two still leaves a record. If
    // writing fails, nothing has moved yet and no roll-back is needed.
    if (const TRecordWritten written =
            RestoreRecord::write({TRestoreRecord::Step::MovingAside, m_databaseFolder, {}, hadDatabase});
        !written)
        return {.outcome = BackupOutcome::RecordNotWritten,
                .file = AppPaths::restoreRecordFile(),
                .message = written.problem};
    // A failed rename leaves everything in place, so the record is dropped and nothing is rolled
    // back.
    if (hadDatabase && !m_seams.files.rename(m_databaseFolder, old)) {
        RestoreRecord::remove();
        return {.outcome = BackupOutcome::FolderNotMoved, .folder = old};
    }
    // Reaching this line means the rename succeeded whenever there was a folder, so moved equals
    // hadDatabase.
    const bool moved = hadDatabase;
    m_progress.stepTotalBar();
    m_progress.refresh();
    cancelled = m_progress.cancelRequested() || cancelled;
    if (cancelled)
        return rolledBack(kCancelled, moved);
    if (!m_seams.files.makeFolder(m_databaseFolder))
        return rolledBack({.outcome = BackupOutcome::FolderNotMade, .folder = m_databaseFolder}, moved);
    if (std::optional<BackupResult> failed = copyIn())
        return rolledBack(*failed, moved);
    // Written while "ADS_OLD" is still whole; if this write fails, the roll-back can still put the
    // old folder back.
    if (const TRecordWritten written =
            RestoreRecord::write({TRestoreRecord::Step::Complete, m_databaseFolder, {}, moved});
        !written)
        return rolledBack({.outcome = BackupOutcome::RecordNotWritten,
                           .file = AppPaths::restoreRecordFile(),
                           .message = written.problem},
                          moved);
    // What a failed removal leaves of "ADS_OLD" the next start keeps aside, as the record says.
    if (!moved || m_seams.files.deleteTree(old))
        RestoreRecord::remove();
    // Restored even when deleting "ADS_OLD" failed; in that case the Complete record stays behind.
    return {BackupOutcome::Restored};
}

std::optional<BackupResult> TRestoreRun::copyIn()
{
    m_progress.showStep(QStringLiteral("Datenbankdateien werden eingespielt"));
    m_progress.refresh();
    const QString tmp = AppPaths::tmpFolder();
    // Cancel is looked at before and after each copy, so one file at most is copied after a
    // request; a partly filled folder is left for rolledBack to delete.
    for (const QString& name : TDBFiles().Items) {
        m_progress.showFile(name);
        m_progress.setFileBar(0);
        m_progress.pause();
        if (m_progress.cancelRequested())
            return kCancelled;
        if (!m_seams.files.copy(tmp + u'/' + name, m_databaseFolder + u'/' + name))
            return BackupResult{.outcome = BackupOutcome::FileNotRestored, .file = name};
        m_progress.stepFileBar();
        m_progress.stepTotalBar();
        m_progress.pause();
        if (m_progress.cancelRequested())
            return kCancelled;
    }
    // The previous database goes only once the new one is on the disk and readable.
    bool synced = true;
    for (const QString& name : TDBFiles().Items)
        synced = SyncToDisk(m_databaseFolder + u'/' + name) && synced;
    // Syncing the folder and its parent makes the new entries, and the folder's own entry, last
    // across a power loss.
    synced = SyncToDisk(m_databaseFolder) && SyncToDisk(QFileInfo(m_databaseFolder).absolutePath()) && synced;
    if (!synced)
        return BackupResult{BackupOutcome::NotSynced};
    // A database that fails the check counts as a failed copy-in and is rolled back.
    const DbCheckResult check = DbConnection::checkFolder(m_databaseFolder, m_schema);
    if (!check.ok)
        return BackupResult{.outcome = BackupOutcome::InvalidDatabase, .message = check.message};
    return std::nullopt;
}

BackupResult TRestoreRun::rolledBack(BackupResult failure, bool moved)
{
    // Deletes whatever is at the database folder: a partly filled new folder, or nothing when
    // makeFolder failed. Example: a copy fails on the second file, the folder is deleted,
    // "ADS_OLD" is renamed back and the record removed, and FileNotRestored comes back with
    // previousNotRestored still false.
    if (QFileInfo::exists(m_databaseFolder) && !m_seams.files.deleteTree(m_databaseFolder)) {
        failure.previousNotRestored = true;
        return failure;
    }
    // Without a previous database (moved false), only the deletion above was needed.
    if (moved && !m_seams.files.rename(AppPaths::oldDatabaseFolder(), m_databaseFolder)) {
        failure.previousNotRestored = true;
        return failure;
    }
    // A failed roll-back keeps the record: the next start puts "ADS_OLD" back.
    RestoreRecord::remove();
    return failure;
}
