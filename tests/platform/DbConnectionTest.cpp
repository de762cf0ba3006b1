/*
 * Exercises DbConnection, which keeps each table of a schema in its own SQLite file (Lists.ADT,
 * Items.ADT) with an index file beside it, and the DbQuery, DbTable and DbTransaction objects
 * built on it. The tests cover refusing folders that are not a database of the schema, rewriting a
 * missing or empty index file all or nothing, transactions across both files, packing under an
 * exclusive lock, copying and checking files, creation, file modes, and naming a folder that
 * vanishes while connected. Errors arrive as EDatabaseError, whose message starts with the name of
 * the connection or query.
 */
#include "DbTestSchema.h"
#include "platform/DbError.h"
#include "platform/DbTable.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Tries a fresh connection named AdsConnection1 on the folder and returns the error message, or
// "(connected)" on success; a failed connect must also leave it disconnected. The connection is
// destroyed on return, so each call starts clean.
QString connectMessage(const QString& folder)
{
    DbConnection connection(QStringLiteral("AdsConnection1"), testSchema());
    connection.setConnectPath(folder);
    try {
        connection.connect();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(connection.isConnected());
        return e.message();
    }
    return QStringLiteral("(connected)");
}

// An ASSERT here returns from this helper only, not from the calling test; the test goes on and
// fails at its next check.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Makes path an SQLite file with one table of the given definition.
void writeSqliteFile(const QString& path, const char* createSql)
{
    // sqlite3_open creates the file if it is missing; the handle is closed whether or not the
    // statement succeeded.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, createSql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
}

TEST(DbConnectionTest, RefusesWhatIsNoDatabaseOfTheSchema)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // An empty or blank folder name counts as unset.
    EXPECT_EQ(connectMessage(QString()), QStringLiteral("AdsConnection1: No database folder is set"));
    EXPECT_EQ(connectMessage(QStringLiteral("  ")), QStringLiteral("AdsConnection1: No database folder is set"));
    EXPECT_EQ(connectMessage(folder + QStringLiteral("/missing")),
              QStringLiteral("AdsConnection1: The database folder \"%1/missing\" does not exist").arg(folder));
    writeFile(dir.filePath(QStringLiteral("plain")), QByteArray("x"));
    EXPECT_EQ(connectMessage(dir.filePath(QStringLiteral("plain"))),
              QStringLiteral("AdsConnection1: The database folder \"%1/plain\" is not a folder").arg(folder));
    QFile::remove(dir.filePath(QStringLiteral("plain")));
    // With the folder empty, the missing table file reported is Lists.ADT, although Items.ADT is
    // missing too.
    EXPECT_EQ(connectMessage(folder),
              QStringLiteral("AdsConnection1: The table file \"Lists.ADT\" does not exist in \"%1\"").arg(folder));
    // Connecting never creates table files.
    EXPECT_TRUE(QDir(folder).isEmpty());

    // Lists.ADT holds plain text while Items.ADT is a valid SQLite file, so the error pins down
    // the damaged file; the reason is SQLite's own message.
    writeFile(dir.filePath(QStringLiteral("Lists.ADT")), QByteArray("this is no database, just some text bytes "
                                                                    "long enough to fill a header page"));
    writeSqliteFile(dir.filePath(QStringLiteral("Items.ADT")),
                    "CREATE TABLE Items (ListID INTEGER, ID INTEGER PRIMARY KEY, Name TEXT, Done BOOLEAN)");
    EXPECT_EQ(connectMessage(folder), QStringLiteral("AdsConnection1: Lists.ADT: file is not a database"));

    QFile::remove(dir.filePath(QStringLiteral("Lists.ADT")));
    writeSqliteFile(dir.filePath(QStringLiteral("Lists.ADT")), "CREATE TABLE Other (x)");
    // A valid SQLite file that holds the wrong table.
    EXPECT_EQ(connectMessage(folder), QStringLiteral("AdsConnection1: Lists.ADT: the file holds no table \"Lists\""));

    QFile::remove(dir.filePath(QStringLiteral("Lists.ADT")));
    writeSqliteFile(dir.filePath(QStringLiteral("Lists.ADT")), "CREATE TABLE Lists (ID INTEGER, Caption TEXT)");
    // The right table with the wrong columns: the message shows both column lists in order.
    EXPECT_EQ(connectMessage(folder), QStringLiteral("AdsConnection1: Lists.ADT: the table \"Lists\" has the columns "
                                                     "(ID, Caption) instead of (ID, Title)"));
}

TEST(DbConnectionTest, RewritesAMissingIndexFileAndEnsuresTheIndexes)
{
    TestDatabase db;
    // Drops the index inside the Items file, then removes Items.ADI while disconnected, so the
    // connect must both rewrite the file and create the index again.
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("DROP INDEX Items.LISTID"));
    db.connection.disconnect();
    ASSERT_TRUE(QFile::remove(db.file(QStringLiteral("Items.ADI"))));

    db.connection.connect();
    EXPECT_TRUE(QFileInfo::exists(db.file(QStringLiteral("Items.ADI"))));
    // Lists the indexes of the Items file; the result must be LISTID alone.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT name FROM Items.sqlite_master WHERE type = 'index' ORDER BY name")),
              QStringLiteral("LISTID"));
    // Connecting again while connected does nothing.
    db.connection.connect();
    EXPECT_TRUE(db.connection.isConnected());
}

// The disk fills while the connect writes a missing or empty index file: the connect fails with
// the file and the reason in German and leaves no file it did not write whole, not even a
// temporary one; with room again, the next connect writes the file whole.
TEST(DbConnectionTest, AnIndexFileThatCannotBeWrittenWholeLeavesNothing)
{
    // Runs once with Items.ADI missing and once with it empty; the connect must write the file in
    // both cases.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        TestDatabase db;
        db.connection.disconnect();
        const QString index = db.file(QStringLiteral("Items.ADI"));
        QFile original(index);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray text = original.readAll();
        original.close();
        // The index text must be longer than the 8-byte limit below, or the write could succeed.
        ASSERT_GT(text.size(), 8);
        ASSERT_TRUE(QFile::remove(index));
        if (empty)
            writeFile(index, QByteArray());
        const QDir folder(QFileInfo(index).absolutePath());
        // Hidden files are included so that a leftover temporary file would show up in the
        // comparison.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);

        QString message;
        {
            // Caps the file size at 8 bytes for this block only; the limit ends with the scope,
            // before the retry.
            FileSizeLimit full(8);
            message = connectMessage(folder.path());
        }

        EXPECT_EQ(message, QStringLiteral("AdsConnection1: Die Indexdatei \"Items.ADI\" im Datenbankverzeichnis \"") +
                               folder.path() + QStringLiteral("\" konnte nicht geschrieben werden: ") +
                               kFileSizeLimitReason + QStringLiteral("."));
        // No file is left behind and none is added.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), before);
        // In the empty case the zero-length file stays as it was; in the missing case it is still
        // missing.
        EXPECT_EQ(QFileInfo(index).exists(), empty);

        db.connection.connect();
        QFile rewritten(index);
        ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
        // With room again, the file is rewritten with exactly the original bytes.
        EXPECT_EQ(rewritten.readAll(), text);
    }
}

TEST(DbConnectionTest, UsesARollbackJournalOnBothFiles)
{
    TestDatabase db;
    // 'delete' is SQLite's rollback journal mode, checked for the main file and for the attached
    // Items file alike.
    EXPECT_EQ(db.rows(QStringLiteral("PRAGMA main.journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(db.rows(QStringLiteral("PRAGMA Items.journal_mode")), QStringLiteral("delete"));
}

TEST(DbConnectionTest, RollbackUndoesDeletesInBothFilesWhenTheSecondFails)
{
    TestDatabase db;
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Lists (Title) VALUES ('one')"));
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Items (ListID, Name) VALUES (1, 'a')"));
    // A temporary trigger makes any delete from Lists abort with the message 'injected', after the
    // delete in Items has already gone through.
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("CREATE TEMP TRIGGER fail BEFORE DELETE ON Lists "
                                                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    DbQuery items(db.connection, QStringLiteral("EmpfQuery"));
    items.setSql({QStringLiteral("DELETE FROM Items"), QStringLiteral("WHERE ListID = :ID")});
    // Parameter 0 is :ID, so both deletes target list 1.
    items.param(0).setAsInteger(1);
    DbQuery lists(db.connection, QStringLiteral("AbsendQuery"));
    lists.setSql({QStringLiteral("DELETE FROM Lists"), QStringLiteral("WHERE ID = :ID")});
    lists.param(0).setAsInteger(1);
    try {
        db.connection.beginTransaction();
        items.execSql();
        lists.execSql();
        db.connection.commit();
        FAIL() << "the trigger must stop the second delete";
    } catch (const EDatabaseError& e) {
        // The message carries the failing query's name, and the transaction is still open for the
        // rollback.
        EXPECT_EQ(e.message(), QStringLiteral("AbsendQuery: injected"));
        ASSERT_TRUE(db.connection.inTransaction());
        db.connection.rollback();
    }
    EXPECT_FALSE(db.connection.inTransaction());
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Title FROM Lists")), QStringLiteral("one"));
    // Both rows are back, including the one whose delete had succeeded.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Name FROM Items")), QStringLiteral("a"));
}

TEST(DbConnectionTest, AFailedCommitLeavesTheTransactionRunning)
{
    TestDatabase db;
    const auto run = [&](const char* sql) { db.connection.execute(QStringLiteral("Test"), QString::fromLatin1(sql)); };
    run("PRAGMA foreign_keys = ON");
    run("CREATE TEMP TABLE parent (id INTEGER PRIMARY KEY)");
    // The foreign key is deferred, so the child row with pid 5 and no parent is refused only at
    // commit.
    run("CREATE TEMP TABLE child (pid REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    db.connection.beginTransaction();
    run("INSERT INTO child VALUES (5)");
    // The failed commit keeps the transaction open, so a second begin is refused until the
    // rollback.
    EXPECT_THROW(db.connection.commit(), EDatabaseError);
    EXPECT_TRUE(db.connection.inTransaction());
    EXPECT_THROW(db.connection.beginTransaction(), EDatabaseError);
    db.connection.rollback();
    EXPECT_FALSE(db.connection.inTransaction());
}

TEST(DbConnectionTest, TransactionGuardRollsBackUnlessCommitted)
{
    TestDatabase db;
    {
        // Leaving the scope without commit rolls the insert back, so 'gone' is discarded.
        DbTransaction guard(db.connection);
        db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Lists (Title) VALUES ('gone')"));
    }
    {
        DbTransaction guard(db.connection);
        db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Lists (Title) VALUES ('kept')"));
        guard.commit();
    }
    // Only the committed row remains.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Title FROM Lists")), QStringLiteral("kept"));
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

TEST(DbConnectionTest, PackShrinksAFileAfterDeletesAndHoldsTheLockMeanwhile)
{
    TestDatabase db;
    // Inserts 3000 rows, i running from 1 to 3000, then deletes them all before the size is taken.
    db.connection.execute(
        QStringLiteral("Test"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                       "INSERT INTO Items (ListID, Name) SELECT i, 'item' FROM n"));
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Items"));
    const qint64 before = fileSize(db.file(QStringLiteral("Items.ADT")));

    DbTable table(db.connection, QStringLiteral("AdsTable1"));
    table.setTableName(QStringLiteral("Items"));
    // Packing needs the table open exclusively; without that, pack throws.
    EXPECT_THROW(table.pack(), EDatabaseError);
    table.setExclusive(true);
    table.open();

    // Another connection can not even read the file while it is open exclusively.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.file(QStringLiteral("Items.ADT")).toUtf8().constData(), &other), SQLITE_OK);
    // While the table is open exclusively, even a plain read from another connection gets
    // SQLITE_BUSY.
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM Items", nullptr, nullptr, nullptr), SQLITE_BUSY);

    table.pack();
    table.close();
    // After the pack the file is under a quarter of the size it had after the delete.
    EXPECT_LT(fileSize(db.file(QStringLiteral("Items.ADT"))), before / 4);
    // Closing the table releases the lock, and the same read now succeeds.
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM Items", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

TEST(DbConnectionTest, CopiesTableFilesThatPassTheCheck)
{
    TestDatabase db;
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Lists (Title) VALUES ('copied')"));
    QTemporaryDir target;
    for (const DbTableDef& table : testSchema().tables) {
        // Table files go through copyTableFile; index files are copied plainly, which QFile::copy
        // does only into a target that does not exist yet.
        db.connection.copyTableFile(table.name, target.filePath(table.tableFileName()));
        QFile::copy(db.file(table.indexFileName()), target.filePath(table.indexFileName()));
    }
    // Copying again replaces the copy.
    db.connection.copyTableFile(QStringLiteral("Lists"), target.filePath(QStringLiteral("Lists.ADT")));

    // The copied folder passes the check and opens as a database that holds the inserted row.
    const DbCheckResult good = DbConnection::checkFolder(target.path(), testSchema());
    EXPECT_TRUE(good.ok) << good.message.toStdString();
    DbConnection copy(QStringLiteral("Copy"), testSchema());
    copy.setConnectPath(target.path());
    copy.connect();
    DbQuery query(copy, QStringLiteral("Probe"));
    query.setSql({QStringLiteral("SELECT Title FROM Lists")});
    query.open();
    EXPECT_EQ(query.fieldByName(QStringLiteral("Title")).asString(), QStringLiteral("copied"));
    copy.disconnect();

    // A damaged file fails the check with a message naming it.
    QFile file(target.filePath(QStringLiteral("Items.ADT")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0);
    // Overwrites the first 100 bytes, the size of SQLite's file header, so the file is no longer
    // recognised; the message names the file under the checker's prefix.
    file.write(QByteArray(100, 'x'));
    file.close();
    const DbCheckResult bad = DbConnection::checkFolder(target.path(), testSchema());
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message, QStringLiteral("DatabaseCheck: Items.ADT: file is not a database"));
    // A folder that does not exist fails the check as well.
    EXPECT_FALSE(DbConnection::checkFolder(target.path() + QStringLiteral("/none"), testSchema()).ok);
}

// A table with many damaged pages: the check's message tells three of them, so the restore's
// box that shows it stays on the screen.
TEST(DbConnectionTest, TheCheckTellsAtMostThreeFindings)
{
    TestDatabase db;
    // Disconnects so the file can be changed directly through a separate handle.
    db.connection.disconnect();
    const QString table = db.file(QStringLiteral("Items.ADT"));
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(table.toUtf8().constData(), &handle), SQLITE_OK);
    // 5000 rows, enough for more than 20 pages, as asserted below.
    EXPECT_EQ(sqlite3_exec(handle,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                           "INSERT INTO Items (ListID, Name) SELECT i, 'abcdefghij' FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    // A first free block far beyond the page's end on every third leaf page.
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Assumes 4096-byte pages.
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    ASSERT_GT(pages, 20);
    // Pages count from 1, so page p starts at (p - 1) * 4096, and the write goes to byte 1 of
    // pages 3, 6, 9 and on, where a b-tree page header keeps its first free block; page 3 is
    // written at offset 8193.
    for (qint64 page = 3; page < pages; page += 3) {
        file.seek((page - 1) * pageSize + 1);
        file.write(QByteArray::fromHex("0ff0"));
    }
    file.close();

    const DbCheckResult check = DbConnection::checkFolder(db.folder(), testSchema());

    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("DatabaseCheck: Items.ADT: "))) << check.message.toStdString();
    // More than three pages are damaged, yet the message holds exactly three findings.
    EXPECT_EQ(check.message.count(QStringLiteral("free space corruption")), 3) << check.message.toStdString();
}

TEST(DbConnectionTest, CreatesOnlyWhereNoTableFileExists)
{
    TestDatabase db;
    // Existing table files make creation throw, and the check afterwards shows the database still
    // passes.
    EXPECT_THROW(DbConnection::createDatabaseFiles(QStringLiteral("Create"), db.folder(), testSchema()),
                 EDatabaseError);
    // The existing database is untouched.
    EXPECT_TRUE(DbConnection::checkFolder(db.folder(), testSchema()).ok);
}

TEST(DbConnectionTest, TheFilesItMakesAreForTheOwnerOnlyJournalsIncluded)
{
    TestDatabase db;
    for (const DbTableDef& table : testSchema().tables) {
        // 0600 octal: read and write for the owner, nothing for group or others.
        EXPECT_EQ(FileMode(db.file(table.tableFileName())), 0600) << table.name.toStdString();
        EXPECT_EQ(FileMode(db.file(table.indexFileName())), 0600) << table.name.toStdString();
    }
    // SQLite gives a journal the rights of its table file.
    db.connection.beginTransaction();
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Lists (Title) VALUES ('a')"));
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("INSERT INTO Items (Name) VALUES ('b')"));
    for (const QString& journal : {QStringLiteral("Lists.ADT-journal"), QStringLiteral("Items.ADT-journal")})
        EXPECT_EQ(FileMode(db.file(journal)), 0600) << journal.toStdString();
    db.connection.rollback();

    QTemporaryDir target;
    const QString copy = target.filePath(QStringLiteral("Lists.ADT"));
    db.connection.copyTableFile(QStringLiteral("Lists"), copy);
    EXPECT_EQ(FileMode(copy), 0600);
    // The copy, taken after the rollback, also has mode 0600, and Lists holds no rows.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM Lists")), QStringLiteral("0"));
}

TEST(DbConnectionTest, AFolderThatVanishesWhileConnectedIsNamedAsGone)
{
    struct Case {
        const char* name;
        std::function<void(const QString& folder)> takeAway;
        QString expected; // %1: the folder
    };
    // Two cases where the whole folder goes and one where a single table file goes; each expects
    // its own message.
    const Case cases[] = {
        {"folder removed", [](const QString& folder) { QDir(folder).removeRecursively(); },
         QStringLiteral("The database folder \"%1\" is gone: it was removed or renamed while the program was "
                        "running")},
        {"folder renamed", [](const QString& folder) { QDir().rename(folder, folder + QStringLiteral("-alt")); },
         QStringLiteral("The database folder \"%1\" is gone: it was removed or renamed while the program was "
                        "running")},
        {"one file removed", [](const QString& folder) { QFile::remove(folder + QStringLiteral("/Items.ADT")); },
         QStringLiteral("The table file \"Items.ADT\" is gone from \"%1\": it was removed or renamed while the "
                        "program was running")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder inside its own temporary parent, so the rename target
        // lands there as well.
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("Datenbank"));
        ASSERT_TRUE(QDir().mkpath(folder));
        DbConnection::createDatabaseFiles(QStringLiteral("Create"), folder, testSchema());
        DbConnection connection(QStringLiteral("AdsConnection1"), testSchema());
        connection.setConnectPath(folder);
        // The connect comes first, so the loss happens under a live connection.
        connection.connect();
        c.takeAway(folder);
        QString message;
        try {
            connection.execute(QStringLiteral("EmpfQuery"),
                               QStringLiteral("INSERT INTO Items (ListID, Name) VALUES (1, 'x')"));
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        // %1 is filled with the original folder path, and the query name forms the prefix.
        EXPECT_EQ(message, QStringLiteral("EmpfQuery: ") + c.expected.arg(folder)) << c.name;

        // A row posted through a live result says the same.
        message.clear();
        // The same loss met through a query that opens, appends a row and posts it.
        DbQuery query(connection, QStringLiteral("EmpfQuery"));
        try {
            query.setSql({QStringLiteral("SELECT * FROM Items")});
            query.open();
            query.append();
            query.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("y"));
            query.post();
        } catch (const EDatabaseError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("EmpfQuery: ") + c.expected.arg(folder)) << c.name << " (post)";
    }
}

} // namespace
