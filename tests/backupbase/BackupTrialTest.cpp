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

// A backup while another program holds the database under an exclusive lock ends with a box
// that says so in German and names the holder, as the start's connect does.
TEST(BackupTrialTest, ABackupOfADatabaseAnotherProgramLocksSaysSoInGerman)
{
    NewsTestDatabase db;
    DbConnection copy{QStringLiteral("AdsConnection2"), newsDatabaseSchema()};
    DbTable packer{copy, QStringLiteral("AdsTable1")};
    const TBackupDatabase handles{db.connection, copy, packer, {}};
    FakeBackupProgress progress;
    const QString dest = db.env.root() + QStringLiteral("/Tmp");
    ASSERT_TRUE(QDir().mkpath(dest));
    OtherProgramWriting writer(db.folder() + QStringLiteral("/Adressen.ADT"), QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(writer.holding());

    const BackupResult result = CopyAndPackDatabase(handles, progress, dest);
    const QString box = BackupResultBox(result).text;
    const QString expected =
        QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
        QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") + QString::number(writer.processId()) +
        QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es danach "
                       "erneut.\r\n\r\nDie Datenbank bleibt unverändert.");

    EXPECT_EQ(writer.finish(), QByteArrayLiteral("Neu"));
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(box, expected);
}

// A backup while another program writes to the database or holds it in WAL mode (idle or in a
// transaction) ends before anything is copied, with a box that says so in German and names the
// holder, as the start's connect does.
TEST(BackupTrialTest, ABackupOfADatabaseAnotherProgramWritesOrHoldsInWalModeSaysSo)
{
    const QString wal = QStringLiteral("PRAGMA journal_mode = WAL");
    const QString change = QStringLiteral("UPDATE Adressen SET Ort = 'Neu' WHERE ID = 1");
    const QList<QStringList> holds{
        {QStringLiteral("BEGIN EXCLUSIVE")},
        {QStringLiteral("BEGIN IMMEDIATE"), change},
        {wal, QStringLiteral("SELECT count(*) FROM Adressen")},
        {wal, QStringLiteral("BEGIN IMMEDIATE"), change},
    };
    for (const QStringList& statements : holds) {
        SCOPED_TRACE(statements.join(u';').toStdString());
        NewsTestDatabase db;
        DbConnection copy{QStringLiteral("AdsConnection2"), newsDatabaseSchema()};
        DbTable packer{copy, QStringLiteral("AdsTable1")};
        const TBackupDatabase handles{db.connection, copy, packer, {}};
        FakeBackupProgress progress;
        const QString dest = db.env.root() + QStringLiteral("/Tmp");
        ASSERT_TRUE(QDir().mkpath(dest));
        LockingProcess holder;
        ASSERT_TRUE(holder.lock(db.folder() + QStringLiteral("/Adressen.ADT"), statements))
            << holder.error().toStdString();

        const BackupResult result = CopyAndPackDatabase(handles, progress, dest);

        EXPECT_EQ(BackupResultBox(result).text,
                  QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
                      QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") +
                      QString::number(holder.processId()) +
                      QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es danach "
                                     "erneut.\r\n\r\nDie Datenbank bleibt unverändert."));
        EXPECT_TRUE(QDir(dest).isEmpty()) << "a file was copied";
        EXPECT_TRUE(holder.release());
    }
}

// The archive the backup made fails the restore's check (an index file in "Tmp" emptied after the
// copy connection wrote it): the backup has failed and says why; it is never told as a success.
TEST(BackupTrialTest, AnArchiveTheRestoreWouldRefuseIsAFailedBackup)
{
    NewsTestDatabase db;
    DbConnection copy{QStringLiteral("AdsConnection2"), newsDatabaseSchema()};
    DbTable packer{copy, QStringLiteral("AdsTable1")};
    FakeBackupProgress progress;
    FakeQuestions questions;
    TBackupRunSeams seams;
    bool emptied = false;
    seams.copyAndPack.beforeStage = [&emptied](const QString& stage) {
        if (stage == QLatin1String("pack:Verfasser"))
            emptied = QFile(AppPaths::tmpFolder() + QStringLiteral("/Verfasser.ADI")).resize(0);
    };

    const BackupResult result = TBackupRun({db.connection, copy, packer, {}}, progress, questions, seams).execute();

    ASSERT_TRUE(emptied);
    EXPECT_EQ(result.outcome, BackupOutcome::ArchiveUnsound);
    EXPECT_EQ(BackupResultBox(result).text,
              QStringLiteral("Die Sicherung ist fehlgeschlagen: Die erstellte Sicherungsdatei könnte nicht wieder "
                             "eingespielt werden.\r\n\r\nVerfasser.ADI ist keine Datei der Datenbank."));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
}

} // namespace
