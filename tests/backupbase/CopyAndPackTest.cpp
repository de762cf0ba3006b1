/*
 * Exercises CopyAndPackDatabase, which copies the live database's files into a destination folder
 * and packs them through a second connection while reporting progress. BackupDatabase owns the
 * test database, the second connection "AdsConnection2", a table handle on it, and two queries on
 * the main connection, and it hands them all over in one TBackupDatabase. The first test checks a
 * success by pointing the main connection at the copy and comparing every row. The second test
 * forces each cancel and failure through progress polls, a removed file or a throwing seam, and
 * expects the same tidy end state each time.
 */
#include "backup/CopyAndPack.h"

#include "FakeBackupProgress.h"
#include "core/DMTestDatabase.h"
#include "platform/DbTable.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>

namespace {

// The four files a complete copy holds, in the name order that copied() lists them in.
const QStringList kAll{QStringLiteral("Adressen.ADI"), QStringLiteral("Adressen.ADT"), QStringLiteral("Verfasser.ADI"),
                       QStringLiteral("Verfasser.ADT")};

// The test database with the handles a backup borrows from the database module.
struct BackupDatabase {
    // Members are built before this body runs, so db and its environment already exist when Tmp is
    // created under its root.
    BackupDatabase() { EXPECT_TRUE(QDir().mkpath(dest())); }

    QString dest() const { return db.env.root() + QStringLiteral("/Tmp"); }
    // Hidden files are listed as well and the list is sorted by name, so a stray hidden file or a
    // missing file makes the comparison with kAll fail.
    QStringList copied() const { return QDir(dest()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    NewsTestDatabase db;
    DbConnection copy{QStringLiteral("AdsConnection2"), newsDatabaseSchema()};
    DbTable packer{copy, QStringLiteral("AdsTable1")};
    DbQuery recipients{db.connection, QStringLiteral("EmpfQuery")};
    DbQuery senders{db.connection, QStringLiteral("AbsendQuery")};
    // The queries are passed by address. They are declared before handles, so they are built
    // before it and destroyed after it.
    TBackupDatabase handles{db.connection, copy, packer, {&recipients, &senders}};
    FakeBackupProgress progress;
};

// The rows of both tables, ordered by ID and joined by '#', so a change in either table changes
// the string.
QString content(NewsTestDatabase& db)
{
    return db.rows(QStringLiteral("SELECT * FROM Verfasser ORDER BY ID")) + u'#' +
           db.rows(QStringLiteral("SELECT * FROM Adressen ORDER BY ID"));
}

TEST(CopyAndPackTest, CopiesAConsistentPackedDatabaseAndReadsTheLiveOneOnly)
{
    BackupDatabase b;
    // Deleting a row first makes the live database differ from a freshly made one, so the later
    // comparison proves the copy reflects the live state at backup time.
    b.db.connection.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Adressen WHERE ID = 2"));
    const QString before = content(b.db);

    const BackupResult result = CopyAndPackDatabase(b.handles, b.progress, b.dest());
    EXPECT_EQ(result.outcome, BackupOutcome::BackedUp);
    EXPECT_EQ(b.copied(), kAll);
    EXPECT_TRUE(DbConnection::checkFolder(b.dest(), newsDatabaseSchema()).ok);
    // The total is 6 and the bar reaches all 6, so progress ends full on success.
    EXPECT_EQ(b.progress.totalMax, 6);
    EXPECT_EQ(b.progress.totalBar, 6);
    EXPECT_FALSE(b.copy.isConnected());

    // The main connection is reopened on the copy, so content() now reads the backup instead of
    // the live database.
    b.db.connection.disconnect();
    b.db.connection.setConnectPath(b.dest());
    b.db.connection.connect();
    EXPECT_EQ(content(b.db), before);
}

// Each way out: result, views following their controls again, copy connection closed.
TEST(CopyAndPackTest, EveryFailureAndCancelEndsCleanly)
{
    struct Case {
        const char* name;
        int cancelAtPoll;     // 0: never
        QString missingFile;  // removed from the database folder first
        QString failingStage; // throws there
        BackupOutcome outcome;
        QString file;
        QString message;
        QStringList copied;
    };
    // The copied column traces how far each run got. A cancel at the first poll copies nothing. A
    // cancel at poll 9 comes after all four files are copied. With the third file removed, only
    // the first two are copied and that file is named. A throwing stage leaves all four files and
    // reports the thrown name and text joined by ": ".
    const QList<Case> cases{
        {"cancel at the first check", 1, {}, {}, BackupOutcome::Cancelled, {}, {}, {}},
        {"cancel while packing", 9, {}, {}, BackupOutcome::Cancelled, {}, {}, kAll},
        {"the third file missing",
         0,
         QStringLiteral("Verfasser.ADI"),
         {},
         BackupOutcome::FileNotCopied,
         QStringLiteral("Verfasser.ADI"),
         {},
         kAll.mid(0, 2)},
        {"the second connection refused",
         0,
         {},
         QStringLiteral("connect"),
         BackupOutcome::CopyNotConnected,
         {},
         QStringLiteral("AdsConnection2: unable to open"),
         kAll},
        {"a pack failure",
         0,
         {},
         QStringLiteral("pack:Verfasser"),
         BackupOutcome::PackFailed,
         {},
         QStringLiteral("AdsTable1: unable to open"),
         kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupDatabase b;
        if (!c.missingFile.isEmpty()) {
            ASSERT_TRUE(QFile::remove(b.db.folder() + u'/' + c.missingFile));
        }
        // The fake counts its polls and, through this hook, marks itself cancelled on the poll
        // this row names.
        b.progress.pollHook = [&c](FakeBackupProgress& p) {
            if (p.polls == c.cancelAtPoll)
                p.cancelled = true;
        };
        TCopyAndPackSeams seams;
        // The seam throws before the stage this row names. It names the second connection for
        // "connect" and the table handle for any other stage, which is where the expected messages
        // come from.
        seams.beforeStage = [&](const QString& stage) {
            if (stage == c.failingStage)
                throw EDatabaseError(stage == QLatin1String("connect") ? QStringLiteral("AdsConnection2")
                                                                       : QStringLiteral("AdsTable1"),
                                     QStringLiteral("unable to open"));
        };

        const BackupResult result = CopyAndPackDatabase(b.handles, b.progress, b.dest(), seams);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.file, c.file);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(b.copied(), c.copied);
        // Whatever the way out, both queries' controls are enabled again and the second connection
        // and the table handle are closed.
        EXPECT_FALSE(b.recipients.controlsDisabled());
        EXPECT_FALSE(b.senders.controlsDisabled());
        EXPECT_FALSE(b.copy.isConnected());
        EXPECT_FALSE(b.packer.isOpen());
    }
}

} // namespace
