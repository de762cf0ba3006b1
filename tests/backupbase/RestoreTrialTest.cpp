/*
 * Runs whole restores, and the recovery the next start performs, against a real test database,
 * then checks what is left on disk and the exact German box text. Restores go through
 * RestoreWithoutWindow. Some tests pass replaced file operations or a free-space callback to it.
 * RecoverDatabaseFolder stands for the start, and DatabaseRecoveryText gives its box. The
 * scenarios cover a kill in the middle of copying, a damaged table beside an intact old-database
 * folder, crafted archives, a dangling link as the old folder, a record with a relative path,
 * other processes holding the database, and table entries whose sizes do not fit their headers.
 * Most tests compare folderHashes before and after to show the database was left as it was.
 */
#include "CraftedMember.h"
#include "FakeBackupProgress.h"
#include "FakeBackupQuestions.h"
#include "KilledInChild.h"
#include "NewerBackup.h"
#include "OtherProgramWriting.h"
#include "RestoreWithoutWindow.h"
#include "backup/DatabaseRecovery.h"
#include "backup/RestoreRun.h"
#include "core/DMTestDatabase.h"
#include "platform/AppPaths.h"
#include "platform/DbFileCheck.h"
#include "platform/ZipEngine.h"
#include "platform/ZipTestSupport.h"
#include "support/LockingProcess.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <csignal>

namespace {

// A restore into a database folder that did not exist, killed while the new files are copied
// in: the start says that a restore was interrupted and does not leave the half-filled folder
// in place as the database.
TEST(RestoreTrialTest, ARestoreIntoAMissingFolderKilledInTheCopyIsToldAtTheNextStart)
{
    NewsTestDatabase db;
    const QString archive = BackUpThenDeleteARecipient(db, QStringLiteral("BackupNews_11.12.2026.zip"));
    // With the database folder gone, the restore has to create it and fill it.
    ASSERT_TRUE(QDir(db.folder()).removeRecursively());
    const TRestoreFileOps real = CompletedFileOps({});
    TRestoreFileOps dying;
    // The wrapped copy counts copies in its mutable capture and raises SIGKILL right after the
    // second one. So exactly two files sit in the new folder when the process dies, and the check
    // after the kill confirms it.
    dying.copy = [real, copies = 0](const QString& from, const QString& to) mutable {
        const bool copied = real.copy(from, to);
        if (++copies == 2)
            std::raise(SIGKILL);
        return copied;
    };
    // The restore runs in a child process, so the kill ends only the child and the test goes on to
    // play the next start.
    ASSERT_TRUE(killedInChild([&] { RestoreWithoutWindow(db.folder(), archive, dying); }));
    ASSERT_EQ(QDir(db.folder()).entryList(QDir::Files).size(), 2) << "the kill was not where the test wants it";

    // The next start: it finds the record of the interrupted restore and has to deal with the
    // half-filled folder.
    const TDatabaseRecovery recovery = RecoverDatabaseFolder(db.folder(), newsDatabaseSchema());

    EXPECT_TRUE(DatabaseRecoveryText(recovery).contains(QStringLiteral("unterbrochen")))
        << DatabaseRecoveryText(recovery).toStdString();
    // The two-file folder must not remain as the database. It is moved aside, and that folder is
    // named in quotes in the box and still holds the two files.
    EXPECT_NE(QDir(db.folder()).entryList(QDir::Files).size(), 2) << "the half-filled folder is left as the database";
    EXPECT_EQ(recovery.kind, TDatabaseRecovery::Kind::IncompleteSetAside);
    EXPECT_TRUE(DatabaseRecoveryText(recovery).contains(u'"' + recovery.keptAside + u'"'));
    EXPECT_EQ(QDir(recovery.keptAside).entryList(QDir::Files).size(), 2) << "the half-filled folder is not kept";
    // The record is removed once the recovery is done, so a second recovery finds nothing to do.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::restoreRecordFile()));
    EXPECT_EQ(RecoverDatabaseFolder(db.folder(), newsDatabaseSchema()).kind, TDatabaseRecovery::Kind::Nothing);
}

// What the start finds beside an intact "ADS_OLD" (a damaged table file is replaced; one with
// the journal of another program's interrupted write is left alone and nothing is said yet, as
// only the connect's rollback shows what lies beneath): the box says in German what it found and
// did; the engine's own words may only follow a German sentence, in brackets.
TEST(RestoreTrialTest, TheStartsBoxOnWhatItFoundIsGerman)
{
    using Kind = TDatabaseRecovery::Kind;
    const auto quoted = [](const QString& path) -> QString { return u'"' + path + u'"'; };
    // The box's German parts for a replaced table. The first part ends with "(Adressen.ADT: " and
    // the second begins with ")", so the engine's own reason can only appear in brackets between
    // them. The last part ends at "_unvollständig_", because a suffix the test does not know
    // follows it.
    const auto damaged = [quoted](const QString& folder, const QString& old) {
        return QStringList{QStringLiteral("Die Datenbank im Verzeichnis ") + quoted(folder) +
                               QStringLiteral(" ist beschädigt (Adressen.ADT: "),
                           QStringLiteral(").\r\n\r\nDie vorherige Datenbank aus ") + quoted(old) +
                               QStringLiteral(" wurde wieder nach ") + quoted(folder) +
                               QStringLiteral(" verschoben.\r\n\r\nDas beschädigte Datenbankverzeichnis wurde in \"") +
                               folder + QStringLiteral("_unvollständig_")};
    };
    struct Case {
        const char* name;
        std::function<void(const QString& table)> spoil;
        Kind kind;
        // The German parts of the box, in their order.
        std::function<QStringList(const QString& folder, const QString& old)> parts;
    };
    // Garbage is 4096 'x' bytes. The torn header keeps the 16-byte SQLite magic and fills the rest
    // with 0xff. Both are found damaged and are replaced from the old folder.
    const QList<Case> cases{
        {"garbage", [](const QString& table) { writeText(table, QByteArray(4096, 'x')); }, Kind::Recovered, damaged},
        {"a torn header",
         [](const QString& table) {
             writeText(table, QByteArrayLiteral("SQLite format 3\0") + QByteArray(4080, '\xff'));
         },
         Kind::Recovered, damaged},
        {"the journal of a write another program did not finish",
         [](const QString& table) {
             // The other program inserts about 3000 rows inside BEGIN IMMEDIATE with a one-page
             // cache, so changed pages spill into the file. It then exits without committing,
             // which leaves a "-journal" file beside the table. The start must leave this case
             // alone and say nothing.
             ASSERT_EQ(runTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import os, sqlite3, sys\n"
                                               "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                               "c.create_collation('DE', lambda a, b: (a > b) - (a < b))\n"
                                               "c.execute('PRAGMA cache_size = 1')\n"
                                               "c.execute('BEGIN IMMEDIATE')\n"
                                               "c.execute(\"INSERT INTO Adressen (AbsenderID, ID, Name) WITH RECURSIVE "
                                               "n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                               "SELECT 1, i, 'X' FROM n\")\n"
                                               "os._exit(0)\n"),
                                table},
                               QFileInfo(table).path())
                           .exitCode,
                       0);
             ASSERT_TRUE(QFileInfo::exists(table + QStringLiteral("-journal")));
         },
         Kind::Nothing, [](const QString&, const QString&) { return QStringList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewsTestDatabase db;
        db.connection.disconnect();
        const QString old = AppPaths::oldDatabaseFolder();
        // An intact copy of every file is put in the old-database folder before the live table is
        // spoilt, so there is something to recover from.
        ASSERT_TRUE(QDir().mkpath(old));
        for (const QString& name : QDir(db.folder()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(db.folder() + u'/' + name, old + u'/' + name));
        c.spoil(db.folder() + QStringLiteral("/Adressen.ADT"));

        const TDatabaseRecovery recovery = RecoverDatabaseFolder(db.folder(), newsDatabaseSchema());

        EXPECT_EQ(recovery.kind, c.kind);
        const QString box = DatabaseRecoveryText(recovery);
        const QStringList parts = c.parts(db.folder(), old);
        // A case with no expected parts, the journal case, needs an empty box.
        if (parts.isEmpty()) {
            EXPECT_TRUE(box.isEmpty()) << box.toStdString();
            continue;
        }
        // The box must begin with the first part, and each later part must appear after the end of
        // the one before it. If a part is missing, the search position stays where it was, so the
        // parts after it are still checked.
        EXPECT_TRUE(box.startsWith(parts.first())) << box.toStdString();
        qsizetype at = 0;
        for (const QString& part : parts) {
            const qsizetype found = box.indexOf(part, at);
            EXPECT_GE(found, 0) << "missing: " << part.toStdString() << "\nin: " << box.toStdString();
            at = found < 0 ? at : found + part.size();
        }
    }
}

// Archives nobody here wrote: each is refused with the database untouched and a box that
// begins with a German sentence on what is wrong; the engine's own text may follow it.
TEST(RestoreTrialTest, CraftedArchivesAreRefusedInGerman)
{
    // The two German openings a refused archive's box can begin with: a damaged archive, or an
    // archive without a valid database.
    const QString damaged =
        QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n");
    const QString invalid = QStringLiteral("Die Sicherungsdatei enthält keine gültige Datenbank!\r\n\r\n");
    struct Case {
        const char* name;
        std::function<void(const QString& archive, const QString& folder)> craft;
        QString boxStart;
    };
    // Zips every file of the given folder into the archive, each under its name in that folder.
    const auto fromFolder = [](const QString& archive, const QString& folder) {
        QStringList members;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            members.append(folder + u'/' + name);
        ASSERT_TRUE(TZipEngine().add(archive, members));
    };
    const QList<Case> cases{
        {"an archive of 0 bytes", [](const QString& archive, const QString&) { writeText(archive, {}); }, damaged},
        {"an archive of garbage",
         [](const QString& archive, const QString&) { writeText(archive, QByteArray(1000, 'g')); }, damaged},
        {"a wrong CRC in the table file",
         [fromFolder](const QString& archive, const QString& folder) {
             fromFolder(archive, folder);
             QByteArray raw = readAll(archive);
             // The stored CRC of every local and central header of Adressen.ADT, inverted.
             for (const QByteArray& sig : {QByteArrayLiteral("PK\x03\x04"), QByteArrayLiteral("PK\x01\x02")}) {
                 // Searches for local headers ("PK\x03\x04") and central headers ("PK\x01\x02"),
                 // stepping 4 bytes past each match. Per the ZIP format, the CRC sits at offset 14
                 // in a local header and 16 in a central one, and the name at 30 and 46. Only the
                 // entries named Adressen.ADT have their 4 CRC bytes inverted, so headers and
                 // sizes still parse and only the checksum check fails.
                 for (qsizetype at = raw.indexOf(sig); at >= 0; at = raw.indexOf(sig, at + 4)) {
                     const int crcAt = sig[2] == '\x03' ? 14 : 16;
                     const int nameAt = sig[2] == '\x03' ? 30 : 46;
                     if (raw.mid(at + nameAt, 12) == "Adressen.ADT") {
                         for (int i = 0; i < 4; ++i)
                             raw[at + crcAt + i] = char(~raw[at + crcAt + i]);
                     }
                 }
             }
             writeText(archive, raw);
         },
         damaged},
        {"an archive without the table file",
         [fromFolder](const QString& archive, const QString& folder) {
             // Removing the table before zipping gives an archive that lacks it. Its box names the
             // missing file after the invalid-database opening.
             ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/Adressen.ADT")));
             fromFolder(archive, folder);
         },
         invalid + QStringLiteral("Die Datei \"Adressen.ADT\" fehlt darin.")},
        {"a table file of another schema",
         [fromFolder](const QString& archive, const QString& folder) {
             // The table is replaced by an SQLite file holding only one unrelated table, so it is
             // a valid file of the wrong schema and is refused as no valid database.
             const QString table = folder + QStringLiteral("/Adressen.ADT");
             ASSERT_TRUE(QFile::remove(table));
             ASSERT_EQ(runTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"),
                                QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                               "c.execute('CREATE TABLE Fremd (a TEXT)'); c.commit()"),
                                table},
                               folder)
                           .exitCode,
                       0);
             fromFolder(archive, folder);
         },
         invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewsTestDatabase db;
        db.connection.disconnect();
        // The archive is built from a copy in "Quelle", so the database folder itself is never
        // touched by the crafting and its hashes can be compared.
        const QString archive = db.env.root() + QStringLiteral("/BackupNews_11.12.2026.zip");
        const QString source = db.env.root() + QStringLiteral("/Quelle");
        ASSERT_TRUE(QDir().mkpath(source));
        for (const QString& name : QDir(db.folder()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(db.folder() + u'/' + name, source + u'/' + name));
        c.craft(archive, source);
        const auto before = folderHashes(db.folder());

        const BackupResult result = RestoreWithoutWindow(db.folder(), archive);

        EXPECT_FALSE(result.succeeded());
        // A refused archive must leave every byte of the database folder as it was before the
        // restore.
        EXPECT_TRUE(folderHashes(db.folder()) == before) << "the database was changed";
        const QString box = BackupResultBox(result).text;
        EXPECT_TRUE(box.startsWith(c.boxStart)) << box.toStdString();
    }
}

// An "ADS_OLD" that is a link to nowhere is kept aside like any other, so the restore goes on.
TEST(RestoreTrialTest, ALinkToNowhereAsTheOldFolderDoesNotBlockTheRestore)
{
    NewsTestDatabase db;
    const QString archive = BackUpThenDeleteARecipient(db, QStringLiteral("BackupNews_11.12.2026.zip"));
    // The old-database folder is a symbolic link to a path that does not exist. The restore has to
    // set it aside like a real folder instead of stopping on it.
    ASSERT_TRUE(QFile::link(db.env.root() + QStringLiteral("/nirgends"), AppPaths::oldDatabaseFolder()));

    const BackupResult result = RestoreWithoutWindow(db.folder(), archive);

    EXPECT_EQ(result.outcome, BackupOutcome::Restored) << BackupResultBox(result).text.toStdString();
    // After a successful restore, the database folder must hash the same as "Quelle", the files
    // the archive was made from.
    EXPECT_TRUE(folderHashes(db.folder()) == folderHashes(db.env.root() + QStringLiteral("/Quelle")))
        << "the database is not the archive's";
}

// A record that names no absolute folder is no record: the start that finds it removes it and
// moves nothing; the next goes by what it finds, and a missing database folder is put back from
// an intact "ADS_OLD".
TEST(RestoreTrialTest, ARecordWithARelativeFolderIsNotTrusted)
{
    // Both records name a relative folder: "Datenbank", and ".".
    for (const QByteArray& text : {QByteArrayLiteral("step=moving-aside\ndatabase=Datenbank\n"),
                                   QByteArrayLiteral("step=complete\ndatabase=.\n")}) {
        SCOPED_TRACE(text.toStdString());
        NewsTestDatabase db;
        db.connection.disconnect();
        const auto previous = folderHashes(db.folder());
        // The database is moved to the old-database folder, so the database folder is missing and
        // only the stale record and the old folder are left.
        ASSERT_TRUE(QDir().rename(db.folder(), AppPaths::oldDatabaseFolder()));
        writeText(AppPaths::restoreRecordFile(), text);

        // The first start only removes the untrusted record. The database folder stays missing and
        // the old folder is untouched.
        const TDatabaseRecovery stale = RecoverDatabaseFolder(db.folder(), newsDatabaseSchema());

        EXPECT_EQ(stale.kind, TDatabaseRecovery::Kind::StaleRecordRemoved);
        EXPECT_FALSE(QFileInfo::exists(db.folder()));
        EXPECT_TRUE(folderHashes(AppPaths::oldDatabaseFolder()) == previous);
        EXPECT_FALSE(QFileInfo::exists(AppPaths::restoreRecordFile()));

        // With the record gone, the second start goes by what it finds and moves the intact old
        // folder back into place.
        const TDatabaseRecovery recovery = RecoverDatabaseFolder(db.folder(), newsDatabaseSchema());

        EXPECT_EQ(recovery.kind, TDatabaseRecovery::Kind::Recovered);
        EXPECT_TRUE(folderHashes(db.folder()) == previous) << "the previous database is not in place";
    }
}

// Another program writing to the database (a reserved or an exclusive lock, a change not yet
// committed): the restore refuses before it touches the folder with a box that names the
// holder, and the other program's transaction still commits.
TEST(RestoreTrialTest, ARestoreLeavesADatabaseAnotherProgramIsWritingAlone)
{
    // A reserved lock (BEGIN IMMEDIATE) and an exclusive lock (BEGIN EXCLUSIVE) are each held by
    // another process with an uncommitted change.
    for (const QString& begin : {QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("BEGIN EXCLUSIVE")}) {
        SCOPED_TRACE(begin.toStdString());
        NewsTestDatabase db;
        const QString archive = BackUpThenDeleteARecipient(db, QStringLiteral("BackupNews_11.12.2026.zip"));
        OtherProgramWriting writer(db.folder() + QStringLiteral("/Adressen.ADT"), begin);
        ASSERT_TRUE(writer.holding());
        const auto before = folderHashes(db.folder());
        // The holder's process id is read before finish(), for the expected box text.
        const qint64 holder = writer.processId();

        const BackupResult result = RestoreWithoutWindow(db.folder(), archive);
        const auto during = folderHashes(db.folder());

        // finish() has to return "Neu" after the refused restore. That shows the other program's
        // change still committed.
        EXPECT_EQ(writer.finish(), QByteArrayLiteral("Neu")) << "the other program's commit failed";
        EXPECT_EQ(result.outcome, BackupOutcome::DatabaseLocked);
        EXPECT_TRUE(during == before) << "the database was changed under the other program";
        // Refused before it starts: no old-database folder and no record are created.
        EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));
        EXPECT_FALSE(QFileInfo::exists(AppPaths::restoreRecordFile()));
        const QString expected =
            QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
            QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") + QString::number(holder) +
            QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es danach "
                           "erneut.\r\n\r\nDie Datenbank bleibt unverändert.");
        EXPECT_EQ(BackupResultBox(result).text, expected);
    }
}

// Another program with the database open in any journal mode, writing, reading in a transaction,
// idle in WAL mode or idle with no lock at all: the restore refuses before it touches the folder,
// with a box that names the program, and not a byte of the database changes.
TEST(RestoreTrialTest, ARestoreLeavesADatabaseAnotherProgramHasOpenAlone)
{
    // The rows are: a WAL-mode writer, an idle WAL-mode reader, a reader inside a transaction, and
    // a plain reader holding no lock. Only the last is reported as "geöffnet" (open); the rest are
    // reported as "gesperrt" (locked).
    const QString wal = QStringLiteral("PRAGMA journal_mode = WAL");
    const QString read = QStringLiteral("SELECT count(*) FROM Adressen");
    const QString change = QStringLiteral("UPDATE Adressen SET Ort = 'Neu' WHERE ID = 1");
    const char* const locked = "wird von einem anderen Programm gesperrt";
    struct Case {
        QStringList statements;
        const char* told;
    };
    const QList<Case> cases{
        {{wal, QStringLiteral("BEGIN IMMEDIATE"), change}, locked},
        {{wal, read}, locked},
        {{QStringLiteral("BEGIN"), read}, locked},
        {{read}, "ist in einem anderen Programm geöffnet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.join(u';').toStdString());
        NewsTestDatabase db;
        const QString archive = BackUpThenDeleteARecipient(db, QStringLiteral("BackupNews_11.12.2026.zip"));
        // The test's own connection is closed, so only the other process has the database open.
        db.connection.disconnect();
        LockingProcess holder;
        ASSERT_TRUE(holder.lock(db.folder() + QStringLiteral("/Adressen.ADT"), c.statements))
            << holder.error().toStdString();
        const auto before = folderHashes(db.folder());

        const BackupResult result = RestoreWithoutWindow(db.folder(), archive);

        EXPECT_TRUE(folderHashes(db.folder()) == before) << "the database was changed under the other program";
        EXPECT_EQ(BackupResultBox(result).text,
                  QStringLiteral("Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
                      QStringLiteral("\" ") + QString::fromUtf8(c.told) + QStringLiteral(" (Prozess ") +
                      QString::number(holder.processId()) +
                      QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und versuchen Sie es "
                                     "danach erneut.\r\n\r\nDie Datenbank bleibt unverändert."));
        EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));
        EXPECT_FALSE(QFileInfo::exists(AppPaths::restoreRecordFile()));
        // The other process must still be able to give up its hold after the refused restore.
        EXPECT_TRUE(holder.release());
    }
}

// A table file whose archive entry declares another size than its own header states (a valid
// header followed by a gigabyte of zeros) is refused before anything is extracted.
TEST(RestoreTrialTest, ATableFileOfAnotherSizeThanItsHeaderSaysIsRefusedBeforeItIsExtracted)
{
    // The archive entry declares 1 GiB more than the table's real size, and in a second run 512
    // bytes less.
    for (const qint64 more : {qint64(1) << 30, qint64(-512)}) {
        SCOPED_TRACE(more);
        NewsTestDatabase db;
        db.connection.disconnect();
        const QString table = db.folder() + QStringLiteral("/Adressen.ADT");
        const qint64 size = QFileInfo(table).size();
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The size derived from the header must equal the file's real size, so any mismatch comes
        // only from the size the archive entry declares.
        ASSERT_EQ(DbFileSizeInHeader(file.read(kDbHeaderSize)), size) << "the test's table states no size";
        file.close();
        const QString archive = db.env.root() + QStringLiteral("/BackupNews_11.12.2026.zip");
        // Builds an archive whose Adressen.ADT entry carries the table's real bytes but declares
        // size + more bytes.
        CraftArchiveWithMember(db.folder(), archive, QStringLiteral("Adressen.ADT"), QStringLiteral("declared-file"),
                               {table, QString::number(size + more)});
        const auto before = folderHashes(db.folder());

        int roomAsked = 0;
        // The free-space callback counts its calls and reports 2^50 bytes. Zero calls afterwards
        // shows the refusal came before the room for extraction was checked.
        const BackupResult result = RestoreWithoutWindow(db.folder(), archive, {}, {}, [&roomAsked](const QString&) {
            ++roomAsked;
            return qint64(1) << 50;
        });

        // The text gives both sizes. With more = -512, it names size - 512 bytes in the archive
        // and size bytes in the header.
        EXPECT_EQ(BackupResultBox(result).text,
                  QStringLiteral("Die Sicherungsdatei enthält keine gültige Datenbank!\r\n\r\nAdressen.ADT ist keine "
                                 "vollständige Datei der Datenbank: in der Sicherungsdatei ist sie ") +
                      QString::number(size + more) + QStringLiteral(" Bytes groß, ihr Dateikopf nennt ") +
                      QString::number(size) + QStringLiteral(" Bytes."));
        EXPECT_EQ(roomAsked, 0) << "the extraction was about to start";
        EXPECT_TRUE(folderHashes(db.folder()) == before) << "the database was changed";
        EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
        EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));
    }
}

// A table file whose header gives no valid page count is refused before anything is extracted,
// and so is one whose header and archive entry agree on more than the disk has room for; each
// with the reason in German and the database as it was.
TEST(RestoreTrialTest, ATableFileWithoutAPlausibleSizeIsRefusedBeforeItIsExtracted)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray& header)> spoil;
        qint64 declared; // 0: the file's own size
        const char* told;
    };
    // Writes a 32-bit value in big-endian order at the given header offset, as the SQLite header
    // stores its fields.
    const auto put32 = [](QByteArray& header, int at, quint32 value) {
        qToBigEndian(value, reinterpret_cast<uchar*>(header.data()) + at);
    };
    // In the SQLite header, offset 28 holds the page count, 24 the change counter, 92 the
    // version-valid-for number, and 16-17 the page size. A count of 0 is refused. A value at 92
    // one more than the counter makes the stored count invalid. The value 1 at 16-17 means
    // 65536-byte pages, and 16384 of those make exactly 2^30 bytes, which matches the declared
    // size but needs more room than is free.
    const QList<Case> cases{
        {"a page count of 0", [&](QByteArray& h) { put32(h, 28, 0); }, 0,
         "Adressen.ADT ist keine vollständige Datei der Datenbank: ihr Dateikopf nennt keine gültige Seitenzahl."},
        {"a page count an older writer left",
         [&](QByteArray& h) { put32(h, 92, qFromBigEndian<quint32>(h.constData() + 24) + 1); }, 0,
         "Adressen.ADT ist keine vollständige Datei der Datenbank: ihr Dateikopf nennt keine gültige Seitenzahl."},
        {"a gibibyte in 16384 pages of 65536 bytes",
         [&](QByteArray& h) {
             h[16] = 0;
             h[17] = 1;
             put32(h, 28, 16384);
         },
         qint64(1) << 30, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewsTestDatabase db;
        db.connection.disconnect();
        const QString table = db.folder() + QStringLiteral("/Adressen.ADT");
        const QString spoilt = db.env.root() + QStringLiteral("/Adressen.ADT");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        QByteArray header = bytes.left(kDbHeaderSize);
        c.spoil(header);
        bytes.replace(0, kDbHeaderSize, header);
        writeText(spoilt, bytes);
        // A declared size of 0 in a row means the spoilt file's own size.
        const qint64 declared = c.declared ? c.declared : bytes.size();
        const QString archive = db.env.root() + QStringLiteral("/BackupNews_11.12.2026.zip");
        CraftArchiveWithMember(db.folder(), archive, QStringLiteral("Adressen.ADT"), QStringLiteral("declared-file"),
                               {spoilt, QString::number(declared)});
        // The sizes of the other database files, which are extracted as well and so count toward
        // the room needed.
        qint64 others = 0;
        for (const QString& name : QDir(db.folder()).entryList(QDir::Files))
            others += name == QLatin1String("Adressen.ADT") ? 0 : QFileInfo(db.folder() + u'/' + name).size();
        const auto before = folderHashes(db.folder());
        // Only 1 MiB free, far below the 1 GiB case's needs.
        const qint64 free = qint64(1) << 20;

        const BackupResult result =
            RestoreWithoutWindow(db.folder(), archive, {}, {}, [free](const QString&) { return free; });

        // Tmp and the database folder share a file system: the files go into both.
        const QString expected =
            c.told ? QStringLiteral("Die Sicherungsdatei enthält keine gültige Datenbank!\r\n\r\n") +
                         QString::fromUtf8(c.told)
                   : QStringLiteral("Zu wenig Speicherplatz zum Einspielen der Sicherungsdatei!\r\n\r\nDie Dateien "
                                    "der Sicherung brauchen %1 Bytes in \"%2\", dort sind nur %3 Bytes frei.")
                         .arg(2 * (declared + others))
                         .arg(AppPaths::tmpFolder())
                         .arg(free);
        EXPECT_EQ(BackupResultBox(result).text, expected);
        EXPECT_TRUE(folderHashes(db.folder()) == before) << "the database was changed";
        // Tmp must not exist afterwards, whichever check refused the archive.
        EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
    }
}

} // namespace
