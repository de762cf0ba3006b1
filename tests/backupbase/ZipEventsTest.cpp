/*
 * Checks how zip engine events drive the backup window. ZipBarPosition maps bytes done of a size
 * onto bar positions 1 to 10001. TZipEvents forwards each progress event to the file bar, the
 * total bar and the file label, and passes a cancel from the window to an attached engine. Of the
 * engine's messages, it keeps only the first that carries a nonzero code.
 */
#include "backup/ZipEvents.h"

#include "FakeBackupProgress.h"
#include "platform/ZipEngine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each expected position is 1 plus done*10000/size rounded half to even, clamped to 1..10001; for
// example, 3 of 20000 is 1.5, which rounds to 2 and gives 3.
TEST(ZipBarPositionTest, RoundsHalvesToEvenAndStaysOnTheBar)
{
    struct Case {
        qint64 done;
        qint64 size;
        int position;
    };
    // The last case, 2^40 of 2^41, checks that very large sizes still land on the half point 5001.
    const QList<Case> cases{
        {0, 100, 1},
        {1, 20000, 1}, // 0.5 rounds to 0
        {3, 20000, 3}, // 1.5 rounds to 2
        {5, 20000, 3}, // 2.5 rounds to 2
        {1, 3, 3334},  // 3333.33...
        {2, 3, 6668},  // 6666.67...
        {100, 100, 10001},
        {250, 100, 10001}, // more reported than announced
        {-5, 100, 1},
        {7, 0, 10001}, // a file of size 0 is full at once
        {qint64(1) << 40, qint64(1) << 41, 5001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipBarPosition(c.done, c.size), c.position) << c.done << "/" << c.size;
}

TEST(ZipEventsTest, MovesBothBarsAndShowsTheArchiveNameWhileCopying)
{
    FakeBackupProgress progress;
    TZipEvents events(progress);
    events.ZipMaster1Progress(ZipProgressKind::TotalSize, {}, 400);
    events.ZipMaster1Progress(ZipProgressKind::NewFile, QStringLiteral("/work/Tmp/Adressen.ADT"), 200);
    EXPECT_EQ(progress.file, QStringLiteral("/work/Tmp/Adressen.ADT"));
    events.ZipMaster1Progress(ZipProgressKind::Bytes, QStringLiteral("/work/Tmp/Adressen.ADT"), 100);
    // 100 of the 200-byte file is half, so the file bar is 5000 + 1; the total bar counts against
    // the 400 announced by TotalSize, so 100/400 gives 2501.
    EXPECT_EQ(progress.fileBar, 5001);
    EXPECT_EQ(progress.totalBar, 2501);
    events.ZipMaster1Progress(ZipProgressKind::NewFile, QStringLiteral("leer"), 0);
    events.ZipMaster1Progress(ZipProgressKind::Bytes, QStringLiteral("leer"), 0);
    // A file of size 0 fills its bar at once, even when it reports 0 bytes.
    EXPECT_EQ(progress.fileBar, 10001);

    // With ShowZipName set, the label shows CurrentZipName rather than the path the engine
    // reports.
    events.ShowZipName = true;
    events.CurrentZipName = QStringLiteral("BackupNews_10.12.2026.zip");
    events.ZipMaster1Progress(ZipProgressKind::NewFile, QStringLiteral("/work/Tmp/BackupNews_10.12.2026.zip"), 9);
    EXPECT_EQ(progress.file, QStringLiteral("BackupNews_10.12.2026.zip"));
}

TEST(ZipEventsTest, ACancelInTheWindowSetsTheEnginesFlag)
{
    FakeBackupProgress progress;
    TZipEngine engine;
    TZipEvents events(progress);
    events.attach(engine);
    events.ZipMaster1Progress(ZipProgressKind::NewFile, QStringLiteral("a"), 10);
    EXPECT_FALSE(engine.cancel());
    progress.cancelled = true;
    // The window's cancel only reaches the engine on the next progress event.
    events.ZipMaster1Progress(ZipProgressKind::Bytes, QStringLiteral("a"), 5);
    EXPECT_TRUE(engine.cancel());
}

// The first message with a code is the run's result; later ones do not replace it.
TEST(ZipEventsTest, TheFirstEngineMessageIsKept)
{
    struct Case {
        QList<int> codes;
        std::optional<BackupOutcome> outcome;
        int code;
        QString message;
    };
    // Code 0 yields no message and does not count as first. The cancel code gives Cancelled with
    // code 0 and no text. An earlier error code stays even when a cancel follows.
    const QList<Case> cases{
        {{0}, std::nullopt, 0, {}},
        {{TZipEngine::kCancelledCode}, BackupOutcome::Cancelled, 0, {}},
        {{14, TZipEngine::kCancelledCode}, BackupOutcome::ZipEngineError, 14, QStringLiteral("m")},
        {{0, TZipEngine::kDamagedCode, 7}, BackupOutcome::ArchiveDamaged, 0, QStringLiteral("m")},
        {{TZipEngine::kDiskFullCode}, BackupOutcome::DiskFull, 0, QStringLiteral("m")},
    };
    for (const Case& c : cases) {
        FakeBackupProgress progress;
        TZipEvents events(progress);
        for (const int code : c.codes)
            events.ZipMaster1Message(code, QStringLiteral("m"));
        ASSERT_EQ(events.message().has_value(), c.outcome.has_value()) << c.codes.first();
        if (c.outcome) {
            EXPECT_EQ(events.message()->outcome, *c.outcome);
            EXPECT_EQ(events.message()->code, c.code);
            EXPECT_EQ(events.message()->message, c.message);
        }
    }
}

} // namespace
