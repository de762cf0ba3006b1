/*
 * Tests RestoreRecord, the small key=value file at AppPaths::restoreRecordFile() that records a
 * restore's step, its database folder and the folder kept aside. The tests write records with
 * awkward folder names and read them back. They also give read files that are truncated,
 * malformed, too large or linked, which must all read as std::nullopt. Other tests check the
 * German problem text when write fails, check that a restore stops when its record cannot be
 * written, and check that removeLeftovers deletes only temporary files with one exact name
 * pattern. Each test creates the work folder first, because the record lives there.
 */
#include "backup/RestoreRecord.h"

#include "NewerBackup.h"
#include "RestoreWithoutWindow.h"
#include "core/DMTestDatabase.h"
#include "platform/AppPaths.h"
#include "platform/ZipTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Whatever a folder's name holds comes back as it was written.
TEST(RestoreRecordTest, EveryFolderNameComesBackAsWritten)
{
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(AppPaths::workFolder()));
    // The folder names include non-ASCII letters, spaces and '&'. One includes '=', a literal
    // "%41", newlines and a fake "step=complete" line, and these must come back unchanged instead
    // of being read as keys or escapes. The last record passes false as its fourth field, while
    // the others keep the default.
    const QList<TRestoreRecord> records{
        {TRestoreRecord::Step::MovingAside, QStringLiteral("/home/anna/Datenbank"), QString()},
        {TRestoreRecord::Step::Complete, QStringLiteral("/home/anna/Größe & Maß/Daten bank"),
         QStringLiteral("/home/anna/ADS_OLD_20261211_013000_2")},
        {TRestoreRecord::Step::Replacing, QStringLiteral("/d/a=b%41\nstep=complete\r\n"),
         QStringLiteral("/d/keptAside=x\n")},
        {TRestoreRecord::Step::MovingAside, QStringLiteral("/home/anna/Neu"), QString(), false},
    };
    for (const TRestoreRecord& record : records) {
        SCOPED_TRACE(record.databaseFolder.toStdString());
        // Each record replaces the one before it, so read always returns the record just written.
        ASSERT_TRUE(RestoreRecord::write(record));
        EXPECT_EQ(RestoreRecord::read(), record);
    }
    // Removing twice succeeds both times: with no record present, remove still reports true.
    EXPECT_TRUE(RestoreRecord::remove());
    EXPECT_EQ(RestoreRecord::read(), std::nullopt);
    EXPECT_TRUE(RestoreRecord::remove());
}

// A file that is no record is not taken for one.
TEST(RestoreRecordTest, AFileThatIsNoRecordIsNone)
{
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(AppPaths::workFolder()));
    // None of these is a record: an empty file, a step with no database line, an unknown step,
    // bytes that are not text, a relative folder, ".", and a folder that begins with a space.
    for (const QByteArray& text :
         {QByteArray(), QByteArray("step=complete\n"), QByteArray("step=later\ndatabase=%2Fd\n"),
          QByteArray("\x00\xff garbage", 10), QByteArray("step=complete\ndatabase=Datenbank\n"),
          QByteArray("step=moving-aside\ndatabase=.\n"), QByteArray("step=complete\ndatabase=%20/d\n")}) {
        SCOPED_TRACE(text.toStdString());
        writeText(AppPaths::restoreRecordFile(), text);
        EXPECT_EQ(RestoreRecord::read(), std::nullopt);
    }
}

// A record written before it told whether there was a database folder had one.
TEST(RestoreRecordTest, ARecordWithoutThePreviousFolderLineHadADatabase)
{
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(AppPaths::workFolder()));
    // A file without the "previous" line reads with the fourth field true.
    writeText(AppPaths::restoreRecordFile(), "step=moving-aside\ndatabase=%2Fd\nkeptAside=\n");
    const TRestoreRecord expected{TRestoreRecord::Step::MovingAside, QStringLiteral("/d"), QString(), true};
    EXPECT_EQ(RestoreRecord::read(), expected);
}

// Only a record read whole counts: every part of one cut short, a record too large to be one,
// one with a line twice or a line it does not know, a path that is no path of the file system
// (relative, or Qt's ":" of its resources), bytes that are no text, and a link are none. A
// record written whole before the optional line moved is still read.
TEST(RestoreRecordTest, OnlyARecordReadWholeCounts)
{
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(AppPaths::workFolder()));
    const TRestoreRecord record{TRestoreRecord::Step::Replacing, QStringLiteral("/home/anna/Datenbank"),
                                QStringLiteral("/home/anna/Datenbank_unvollständig_20261211_013000"), false};
    ASSERT_TRUE(RestoreRecord::write(record));
    const QByteArray whole = readAll(AppPaths::restoreRecordFile());
    // Every proper prefix of a valid file, from empty up to one byte short, is refused, yet
    // present() still reports a file. present() tells whether a file exists, while read() tells
    // whether it is a whole record.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(whole.left(length).toStdString());
        writeText(AppPaths::restoreRecordFile(), whole.left(length));
        EXPECT_EQ(RestoreRecord::read(), std::nullopt);
        EXPECT_TRUE(RestoreRecord::present());
    }

    // Refused after an otherwise valid record: a repeated step or database line, an unknown key,
    // and a previous line with an unexpected value. Also refused: folders that decode to begin
    // with ':', a relative keptAside, invalid UTF-8 (%FF), an embedded NUL (%00), and a path of
    // over 20 KiB.
    const QByteArray paths = "database=%2Fd\nkeptAside=\n";
    const QByteArray longPath = "%2F" + QByteArray(20 * 1024, 'a');
    for (const QByteArray& text :
         {QByteArray("step=complete\n" + paths + "step=complete\n"),
          QByteArray("step=complete\n" + paths + "database=%2Fe\n"), QByteArray("step=complete\n" + paths + "x=1\n"),
          QByteArray("step=complete\n" + paths + "previous=some\n"),
          QByteArray("step=complete\ndatabase=%3A%2Fd\nkeptAside=\n"),
          QByteArray("step=complete\ndatabase=%3Ad\nkeptAside=\n"),
          QByteArray("step=complete\ndatabase=%2Fd\nkeptAside=ADS_OLD_1\n"),
          QByteArray("step=complete\ndatabase=%2Fd\nkeptAside=%3A%2Fx\n"),
          QByteArray("step=complete\ndatabase=%2Fd%FF\nkeptAside=\n"),
          QByteArray("step=complete\ndatabase=%2Fd%00e\nkeptAside=\n"),
          QByteArray("step=complete\ndatabase=" + longPath + "\nkeptAside=\n")}) {
        // Only the first 80 bytes go into the trace, which keeps the 20 KiB case readable.
        SCOPED_TRACE(text.left(80).toStdString());
        writeText(AppPaths::restoreRecordFile(), text);
        EXPECT_EQ(RestoreRecord::read(), std::nullopt);
    }

    const QString elsewhere = env.root() + QStringLiteral("/record");
    writeText(elsewhere, whole);
    ASSERT_TRUE(QFile::remove(AppPaths::restoreRecordFile()));
    // The record path becomes a symbolic link to a valid record elsewhere. read refuses it, remove
    // deletes only the link and leaves the target, and afterwards present() is false.
    ASSERT_TRUE(QFile::link(elsewhere, AppPaths::restoreRecordFile()));
    EXPECT_EQ(RestoreRecord::read(), std::nullopt);
    EXPECT_TRUE(RestoreRecord::remove());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(RestoreRecord::present());

    // The same record with its previous line last, written by hand: it reads back equal to the
    // record written with false.
    writeText(AppPaths::restoreRecordFile(), "step=replacing\ndatabase=%2Fhome%2Fanna%2FDatenbank\nkeptAside=%2Fhome%"
                                             "2Fanna%2FDatenbank_unvollst%C3%A4ndig_20261211_013000\nprevious=none\n");
    EXPECT_EQ(RestoreRecord::read(), record);
}

// A record that cannot be written says why: a folder where it belongs, a full disk.
TEST(RestoreRecordTest, ARecordNotWrittenSaysWhy)
{
    TestEnvironment env;
    // A directory at the record's path makes write fail. The problem is a German sentence followed
    // by the system's EISDIR text in brackets. No file, and no temporary file, is left in the work
    // folder.
    ASSERT_TRUE(QDir().mkpath(AppPaths::restoreRecordFile()));
    const TRestoreRecord record{TRestoreRecord::Step::MovingAside, QStringLiteral("/d"), QString()};
    EXPECT_EQ(RestoreRecord::write(record).problem,
              QStringLiteral("An seiner Stelle liegt ein Verzeichnis gleichen Namens. (") +
                  QString::fromLocal8Bit(std::strerror(EISDIR)) + u')');
    EXPECT_TRUE(QFileInfo(AppPaths::restoreRecordFile()).isDir());
    EXPECT_FALSE(RestoreRecord::present());
    EXPECT_EQ(QDir(AppPaths::workFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    ASSERT_TRUE(QDir().rmdir(AppPaths::restoreRecordFile()));

    const QString report = env.root() + QStringLiteral("/problem");
    // The full-disk case runs in a child process that mounts a small file system on the work
    // folder. It reports back through a file outside that folder, and kCannotSetUp turns into a
    // skip.
    const int exitCode = exitCodeInChild([&] {
        if (!mountSmallDisk(AppPaths::workFolder()))
            return kCannotSetUp;
        // Filling the small disk first makes the record's write run out of space.
        writeNoise(AppPaths::workFolder() + QStringLiteral("/filler"), 1024 * 1024, 1);
        writeText(report, RestoreRecord::write(record).problem.toUtf8());
        return 0;
    });
    if (exitCode == kCannotSetUp)
        GTEST_SKIP() << "no small file system could be mounted";
    ASSERT_EQ(exitCode, 0);
    // Only the start is compared, because the system's error text may follow it.
    EXPECT_TRUE(QString::fromUtf8(readAll(report))
                    .startsWith(QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.")))
        << readAll(report).toStdString();
}

// A restore whose record cannot be written stops before it moves anything, and its box says
// why.
TEST(RestoreRecordTest, ARestoreWhoseRecordCannotBeWrittenSaysWhyAndMovesNothing)
{
    NewsTestDatabase db;
    // The archive comes from the live database. A directory is then placed at the record's path so
    // the restore cannot write its record.
    const QString archive = BackUpThenDeleteARecipient(db, QStringLiteral("BackupNews_11.12.2026.zip"));
    const auto before = folderHashes(db.folder());
    ASSERT_TRUE(QDir().mkpath(AppPaths::restoreRecordFile()));

    const BackupResult result = RestoreWithoutWindow(db.folder(), archive);

    EXPECT_EQ(result.outcome, BackupOutcome::RecordNotWritten);
    EXPECT_EQ(BackupResultBox(result).text,
              QStringLiteral("Der Stand des Einspielens konnte nicht in \"") + AppPaths::restoreRecordFile() +
                  QStringLiteral("\" gespeichert werden!\r\n\r\nAn seiner Stelle liegt ein Verzeichnis gleichen "
                                 "Namens. (") +
                  QString::fromLocal8Bit(std::strerror(EISDIR)) + u')');
    // Equal hashes and no old-database folder show that nothing was moved or changed before the
    // restore stopped.
    EXPECT_TRUE(folderHashes(db.folder()) == before);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));
}

// A record's temporary file that a killed write left goes; other files beside it stay.
TEST(RestoreRecordTest, TheTemporaryFilesOfAKilledWriteGo)
{
    TestEnvironment env;
    ASSERT_TRUE(QDir().mkpath(AppPaths::workFolder()));
    const QString work = AppPaths::workFolder() + u'/';
    // Removed: a leading dot, ".Einspielen.stand.", eight lower-case hex digits and ".tmp". Each
    // name kept differs in one point: seven digits, upper case, no leading dot, a trailing '~', or
    // '-' in place of '.'.
    const QStringList left{QStringLiteral(".Einspielen.stand.0badf00d.tmp"),
                           QStringLiteral(".Einspielen.stand.00000000.tmp")};
    const QStringList others{
        QStringLiteral(".Einspielen.stand.0badf00.tmp"), QStringLiteral(".Einspielen.stand.0BADF00D.tmp"),
        QStringLiteral("Einspielen.stand.0badf00d.tmp"), QStringLiteral(".Einspielen.stand.0badf00d.tmp~"),
        QStringLiteral(".Einspielen-stand.0badf00d.tmp")};
    for (const QString& name : left + others)
        writeText(work + name, "x");
    RestoreRecord::removeLeftovers();
    QStringList remaining = QDir(work).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = others;
    // Both lists are sorted so the comparison does not depend on the order the directory lists
    // files in.
    remaining.sort();
    expected.sort();
    EXPECT_EQ(remaining, expected);
}

} // namespace
