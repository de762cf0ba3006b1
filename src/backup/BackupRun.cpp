/*
 * Runs a backup from start to finish. execute claims the busy guard, refuses a database folder
 * that overlaps a work folder, empties the work folder's Tmp and opens the progress window, then
 * hands over to backUp. backUp has CopyAndPackDatabase fill Tmp, zips the files into a dated
 * archive, runs the restore's archive check on it, and keeps asking for a target until one fits.
 * copyToTarget writes the archive through TZipVolumeWriter, sizing each volume on a removable
 * medium by its free space. A scope guard set in execute removes Tmp and closes the window on
 * every way out after the window opens.
 */
#include "backup/BackupRun.h"

#include "backup/ArchiveCheck.h"
#include "backup/BackupReporting.h"
#include "backup/RemovalProblem.h"
#include "backup/WorkFolderOverlap.h"
#include "backup/ZipEvents.h"
#include "core/Records.h"
#include "platform/AppPaths.h"
#include "platform/BusyGuard.h"
#include "platform/DbConnection.h"
#include "platform/DirectoryTree.h"
#include "platform/FileSystems.h"
#include "platform/VolumeProvider.h"
#include "platform/ZipEngine.h"
#include "platform/ZipVolumeWriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <variant>

namespace {

constexpr int kBarMaximum = 10001;
// A removable medium with room for less than this takes no volume.
constexpr qint64 kSmallestVolume = 64 * 1024;

// The kind of the volume holding path: the one with the longest mount point above it.
std::optional<VolumeKind> volumeKindOf(const QList<VolumeInfo>& volumes, const QString& path)
{
    // canonicalFilePath resolves links and gives an empty string for a path that does not exist.
    // Such a path is then held only by a "/" mount point.
    const QString folder = QFileInfo(path).canonicalFilePath();
    std::optional<VolumeKind> kind;
    qsizetype longest = -1;
    for (const VolumeInfo& volume : volumes) {
        // The '/' appended before startsWith keeps "/media/usb" from claiming "/media/usb2". "/"
        // holds every path, so it is the fallback when nothing longer matches.
        const bool holds = volume.mountPoint == QLatin1String("/") || folder == volume.mountPoint ||
                           folder.startsWith(volume.mountPoint + u'/');
        // Strictly greater, so among mount points of equal length the first one listed decides.
        if (holds && volume.mountPoint.size() > longest) {
            longest = volume.mountPoint.size();
            kind = volume.kind;
        }
    }
    return kind;
}

// A failed engine step without a message of its own was stopped quietly.
BackupResult engineFailure(const TZipEvents& events)
{
    return events.message().value_or(BackupResult{BackupOutcome::Cancelled});
}

} // namespace

TBackupRun::TBackupRun(const TBackupDatabase& db, IBackupProgress& progress, IBackupQuestions& questions,
                       TBackupRunSeams seams)
    : m_db(db), m_progress(progress), m_questions(questions), m_seams(std::move(seams))
{
    // Unset seams fall back to the system's mount table and FreeSpaceOf, so a caller supplies only
    // what it replaces.
    if (!m_seams.volumes)
        m_seams.volumes = &VolumeProvider::system();
    if (!m_seams.freeSpace)
        m_seams.freeSpace = FreeSpaceOf;
}

BackupResult TBackupRun::execute()
{
    BusyGuard busy(QStringLiteral("Datensicherung"));
    // Another long operation holds the guard; nothing has been touched yet.
    if (!busy.acquired())
        return {BackupOutcome::Busy};
    // Cleaned so that a trailing slash or "." in the connect path does not hide an overlap.
    const QString databaseFolder = QDir::cleanPath(m_db.live.connectPath());
    if (const std::optional<QString> work = WorkFolderOverlapping(databaseFolder))
        return {.outcome = BackupOutcome::Overlap, .folder = databaseFolder, .otherFolder = *work};
    // Whatever an earlier run left there could stand in the archive's way.
    const QString tmp = AppPaths::tmpFolder();
    if (!MakeEmptyFolder(tmp))
        return {.outcome = BackupOutcome::TmpNotMade, .message = RemovalProblem(tmp)};
    m_progress.open();
    // The guard is set only after open, so it closes a window that exists. It runs on every return
    // from backUp, and also when backUp throws. The bars and step text are set before the tree is
    // deleted, so the window shows the removal while it happens.
    auto cleanUp = qScopeGuard([this, &tmp] {
        m_progress.setBarMaxima(1, 1);
        m_progress.showStep(QStringLiteral("Temporäre Dateien werden entfernt"));
        m_progress.showFile(QString());
        m_progress.refresh();
        DeleteDirectoryTree(tmp);
        m_progress.close();
    });
    return backUp(tmp);
}

BackupResult TBackupRun::backUp(const QString& tmp)
{
    const BackupResult copied = CopyAndPackDatabase(m_db, m_progress, tmp, m_seams.copyAndPack);
    // Anything but BackedUp, including a cancel or a locked database, is passed to the caller
    // unchanged.
    if (!copied.succeeded())
        return copied;

    m_progress.showStep(QStringLiteral("Sicherungsdatei wird erstellt"));
    m_progress.setBarMaxima(kBarMaximum, kBarMaximum);
    // A cancel pressed during copying or packing is honoured here, before any archive is made.
    const bool cancelled = m_progress.cancelRequested();
    m_progress.refresh();
    if (cancelled)
        return {BackupOutcome::Cancelled};
    const QString archiveName = QStringLiteral("BackupNews_") +
                                QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".zip");
    QStringList files;
    for (const QString& name : TDBFiles().Items)
        files.append(tmp + u'/' + name);
    TZipEvents events(m_progress);
    TZipEngine engine;
    events.attach(engine);
    // A message recorded by the events counts as failure even when add reports success.
    if (!engine.add(tmp + u'/' + archiveName, files) || events.message())
        return engineFailure(events);
    // An archive that the restore would refuse is no backup.
    const TArchiveCheck check = CheckBackupArchive(engine, events, tmp + u'/' + archiveName, m_db.live.schema());
    if (check.refusal) {
        const BackupResult& refusal = *check.refusal;
        // A cancel passes through as it is. Any other refusal becomes ArchiveUnsound. A refusal
        // with no words of its own, such as an engine result with an empty message, lends the text
        // its own box would show.
        return refusal.outcome == BackupOutcome::Cancelled
                   ? refusal
                   : BackupResult{.outcome = BackupOutcome::ArchiveUnsound,
                                  .message =
                                      refusal.message.isEmpty() ? BackupResultBox(refusal).text : refusal.message};
    }

    std::optional<QString> target = m_questions.chooseTarget();
    while (target) {
        const qint64 size = QFileInfo(tmp + u'/' + archiveName).size();
        const std::optional<VolumeKind> kind = volumeKindOf(m_seams.volumes->volumes(), *target);
        // Removable and network targets go straight to the copy without a size check here. For a
        // removable medium, copyToTarget sizes each volume itself.
        if (kind == VolumeKind::Removable || kind == VolumeKind::Network)
            return copyToTarget(archiveName, *target);
        // An unknown volume kind, or no volume holding the target at all, ends the run instead of
        // asking again.
        if (kind != VolumeKind::Fixed)
            return {BackupOutcome::TargetUnusable};
        // Free space of -1 (unknown) never reaches the archive's size, so a fixed volume of
        // unknown size leads to the question for another target.
        if (m_seams.freeSpace(*target) >= size)
            return copyToTarget(archiveName, *target);
        if (!m_questions.askOtherTarget())
            return {BackupOutcome::Cancelled};
        // A chooser closed without a folder leaves target empty and ends the loop as Cancelled.
        target = m_questions.chooseTarget();
    }
    return {BackupOutcome::Cancelled};
}

BackupResult TBackupRun::copyToTarget(const QString& archiveName, const QString& target)
{
    // The volume is looked up again, so only removable targets get a size bound for their first
    // volume.
    const bool removable = volumeKindOf(m_seams.volumes->volumes(), target) == VolumeKind::Removable;
    // A removable medium takes a volume as large as its free space allows.
    const auto medium = [this](const QString& folder) -> std::variant<ZipMedium, BackupResult> {
        const qint64 free = m_seams.freeSpace(folder);
        // Unknown free space refuses the medium. Every refusal from this lambda comes back either
        // as the result of the run or, in the loop for later media, as a message before the
        // question repeats.
        if (free < 0)
            return BackupResult{BackupOutcome::TargetSizeUnknown};
        const qint64 bound = ZipVolumeBound(free);
        if (bound < kSmallestVolume)
            return BackupResult{BackupOutcome::MediumTooSmall};
        return ZipMedium{folder, bound};
    };
    // Fixed and network targets get a bound of 0, and only a removable target replaces it with one
    // measured from its free space.
    ZipMedium first{target, 0};
    if (removable) {
        const auto found = medium(target);
        if (const BackupResult* refused = std::get_if<BackupResult>(&found))
            return *refused;
        first = std::get<ZipMedium>(found);
    }

    m_progress.showStep(QStringLiteral("Sicherungsdatei wird auf Ziel kopiert"));
    m_progress.setBarMaxima(kBarMaximum, kBarMaximum);
    TZipEvents events(m_progress);
    events.ShowZipName = true;
    events.CurrentZipName = archiveName;
    // The copy cannot be cancelled from the window; a full medium's question can end it.
    m_progress.allowCancel(false);

    TZipVolumeWriter writer;
    writer.setProgressHandler([&events](ZipProgressKind kind, const QString& name, qint64 size) {
        events.ZipMaster1Progress(kind, name, size);
    });
    writer.setNextMedium([this, &medium](int volume, const ZipMedium& previous) -> std::optional<ZipMedium> {
        QString folder = previous.folder;
        // The loop asks until a usable medium is found or the user cancels. A closed folder
        // chooser asks again rather than ending the run. A refused medium is told to the user, and
        // the question repeats for the same folder.
        for (;;) {
            const MediumAnswer answer = m_questions.askNextMedium(volume, folder);
            if (answer == MediumAnswer::Cancel)
                return std::nullopt;
            if (answer == MediumAnswer::OtherFolder) {
                const std::optional<QString> chosen = m_questions.chooseTarget();
                if (!chosen)
                    continue;
                folder = *chosen;
            }
            const auto next = medium(folder);
            if (const ZipMedium* found = std::get_if<ZipMedium>(&next))
                return *found;
            m_questions.tell(std::get<BackupResult>(next));
        }
    });
    const TZipVolumeWriter::Result result =
        writer.write(AppPaths::tmpFolder() + u'/' + archiveName, first, archiveName);
    switch (result.status) {
    case TZipVolumeWriter::Status::Ok:
        return {BackupOutcome::BackedUp};
    case TZipVolumeWriter::Status::Failed:
        return {.outcome = BackupOutcome::VolumeWriteFailed, .message = result.message};
    case TZipVolumeWriter::Status::Cancelled:
        // Cancelled falls through to the single Cancelled return below the switch.
        break;
    }
    return {BackupOutcome::Cancelled};
}
