#include "FakeBackupProgress.h"
#include "FakeBackupQuestions.h"
#include "OtherProgramWriting.h"
#include "backup/BackupRun.h"
#include "backup/CopyAndPack.h"
#include "core/DMTestDatabase.h"
#include "platform/AppPaths.h"
#include "platform/DbTable.h"
#include "support/LockingProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The fixture's database with the handles a backup borrows, and an empty "Tmp".
struct PackTrial {
    BackupResult copyAndPack()
    {
        EXPECT_TRUE(QDir().mkpath(dest));
        FakeBackupProgress progress;
        return CopyAndPackDatabase({db.connection, copy, packer, {}}, progress, dest);
    }

    NewsTestDatabase db;
    DbConnection copy{QStringLiteral("AdsConnection2"), newsDatabaseSchema()};
    DbTable packer{copy, QStringLiteral("AdsTable1")};
    QString dest = db.env.root() + QStringLiteral("/Tmp");
};

// A backup while another program holds the database under an exclusive lock ends with a box
// that says so in German and names the holder, as the start's connect does.
TEST(BackupTrialTest, ABackupOfADatabaseAnotherProgramLocksSaysSoInGerman)
{
    PackTrial t;
    NewsTestDatabase& db = t.db;
    OtherProgramWriting writer(db.folder() + QStringLiteral("/Adressen.ADT"), QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(writer.holding());

    const BackupResult result = t.copyAndPack();
    const QString box = BackupResultBox(result).text;
    const QString expected =
        QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
        QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") + QString::number(writer.processId()) +
        QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es danach "
                       "erneut.\r\n\r\nEs wurde keine Sicherung erstellt.");

    EXPECT_EQ(writer.finish(), QByteArrayLiteral("Neu"));
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(box, expected);
}

// A backup while another program writes to the database or holds it in WAL mode (idle or in a
// transaction) ends before anything is copied, with a box that says so in German and names the
// holder, as the start's connect does.
TEST(BackupTrialTest, ABackupOfADatabaseAnotherProgramWritesOrHoldsInWalModeSaysSo)
{
    for (const QStringList& statements : HoldsThatKeepWritersOut()) {
        SCOPED_TRACE(statements.join(u';').toStdString());
        PackTrial t;
        NewsTestDatabase& db = t.db;
        LockingProcess holder;
        ASSERT_TRUE(holder.lock(db.folder() + QStringLiteral("/Adressen.ADT"), statements))
            << holder.error().toStdString();

        const BackupResult result = t.copyAndPack();

        EXPECT_EQ(BackupResultBox(result).text,
                  QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
                      QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") +
                      QString::number(holder.processId()) +
                      QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es danach "
                                     "erneut.\r\n\r\nEs wurde keine Sicherung erstellt."));
        EXPECT_TRUE(QDir(t.dest).isEmpty()) << "a file was copied";
        EXPECT_TRUE(holder.release());
    }
}

// The archive the backup made fails the restore's check (an index file in "Tmp" emptied after the
// copy connection wrote it): the backup has failed and says why; it is never told as a success.
TEST(BackupTrialTest, AnArchiveTheRestoreWouldRefuseIsAFailedBackup)
{
    PackTrial t;
    FakeBackupProgress progress;
    FakeQuestions questions;
    TBackupRunSeams seams;
    bool emptied = false;
    seams.copyAndPack.beforeStage = [&emptied](const QString& stage) {
        if (stage == QLatin1String("pack:Verfasser"))
            emptied = QFile(AppPaths::tmpFolder() + QStringLiteral("/Verfasser.ADI")).resize(0);
    };

    const BackupResult result =
        TBackupRun({t.db.connection, t.copy, t.packer, {}}, progress, questions, seams).execute();

    ASSERT_TRUE(emptied);
    EXPECT_EQ(result.outcome, BackupOutcome::ArchiveUnsound);
    EXPECT_EQ(BackupResultBox(result).text,
              QStringLiteral("Die Sicherung ist fehlgeschlagen: Die erstellte Sicherungsdatei könnte nicht wieder "
                             "eingespielt werden.\r\n\r\nVerfasser.ADI ist keine Datei der Datenbank."));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
}

} // namespace
