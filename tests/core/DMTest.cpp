/*
 * Tests TDM2, which reads the database folder from the settings and connects AdsConnection1 while
 * it is being constructed, reporting trouble through message boxes and a TDatabaseAvailability
 * flag. Each fixture test points the settings at a folder, builds TDM2 with a FlagSpy, then checks
 * connection state, recorded box texts, icons and cursor, and what reached the flag. The failure
 * cases are faulty settings, absent or wrong folders, a file locked by another process and a full
 * disk. Later tests run the queries, Reconnect, a rolled-back two-table delete and auto-increment
 * ids. DMSchemaTest checks the stored schema directly: widths, collations, German ordering, index
 * use and empty-database creation.
 */
#include "core/DM.h"

#include "DMTestDatabase.h"
#include "desktop/MessageBoxes.h"
#include "desktop/ScreenCursor.h"
#include "platform/AppPaths.h"
#include "support/FileModes.h"
#include "support/FileSizeLimit.h"
#include "support/LockingProcess.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Keeps the last value TDM2 passed in and counts the calls, so a test can tell a flag that was
// never touched (calls 0) from one set to false.
struct FlagSpy : TDatabaseAvailability {
    void setDatabaseUnavailable(bool value) override
    {
        unavailable = value;
        // The count, not just the value, lets the successful and settings-failure starts assert
        // that the flag was not called at all.
        ++calls;
    }
    bool unavailable = false;
    int calls = 0;
};

// What the box for a database folder that is not there asks the user to do.
QString whatToDo()
{
    // The leading space makes this text follow the preceding sentence of the expected box
    // directly. The settings file path comes from AppPaths, so the text follows the test
    // environment's location.
    return QStringLiteral(
               " Bitte tragen Sie das Verzeichnis Ihrer Datenbank in den Einstellungen (Wert \"DBPath\" in \"") +
           AppPaths::registryFile() +
           QStringLiteral("\") ein, oder spielen Sie über \"Erweitert\" > \"Datensicherung\" > \"Einspielen\" eine "
                          "Datensicherung ein.");
}

// Members are built in order: the database first, then a recorder that captures every box shown
// while it lives, then the spy handed to TDM2.
class DMTest : public ::testing::Test {
protected:
    void pointSettingsAt(const QString& folder)
    {
        // The DBPath line goes into the second section of the standard settings, and the first
        // section gets no extra lines. An empty folder writes an empty DBPath, which the failure
        // test uses for "no folder set".
        db.env.writeStandardRegistry({}, QStringLiteral("\"DBPath\"=\"%1\"\n").arg(folder));
    }

    NewsTestDatabase db;
    MessageBoxRecorder boxes;
    FlagSpy flag;
};

TEST_F(DMTest, ConnectsToTheFolderOfTheSettings)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    EXPECT_TRUE(dm.ok());
    EXPECT_TRUE(dm.AdsConnection1.isConnected());
    EXPECT_EQ(dm.AdsConnection1.connectPath(), db.folder());
    EXPECT_EQ(flag.calls, 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
    // The queries keep their SQL as a list of lines. EmpfQuery's default ends in a semicolon and
    // AbsendQuery's does not, and both are pinned exactly.
    EXPECT_EQ(dm.EmpfQuery.sql(), QStringList{QStringLiteral("SELECT * FROM Adressen;")});
    EXPECT_EQ(dm.AbsendQuery.sql(), QStringList{QStringLiteral("SELECT * FROM Verfasser")});
    // Construction only connects: no query is opened, the second connection stays down and
    // AdsTable1 is marked exclusive.
    EXPECT_FALSE(dm.EmpfQuery.isOpen());
    EXPECT_FALSE(dm.AdsConnection2.isConnected());
    EXPECT_TRUE(dm.AdsTable1.exclusive());
}

TEST_F(DMTest, ADatabaseFolderOthersCouldReadIsNarrowedBeforeConnecting)
{
    const QStringList files{QStringLiteral("Verfasser.ADT"), QStringLiteral("Verfasser.ADI"),
                            QStringLiteral("Adressen.ADT"), QStringLiteral("Adressen.ADI")};
    db.connection.disconnect();
    // The modes give group and others read access, 0755 on the folder and 0644 on the four table
    // and index files.
    ASSERT_TRUE(SetFileMode(db.folder(), 0755));
    for (const QString& file : files)
        ASSERT_TRUE(SetFileMode(db.folder() + u'/' + file, 0644));
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    EXPECT_TRUE(dm.AdsConnection1.isConnected());
    // After the connect, only the owner keeps access: 0755 becomes 0700 on the folder and 0644
    // becomes 0600 on each file.
    EXPECT_EQ(FileMode(db.folder()), 0700);
    for (const QString& file : files)
        EXPECT_EQ(FileMode(db.folder() + u'/' + file), 0600) << file.toStdString();
}

TEST_F(DMTest, ASettingsFailureAsksTheProgramToEnd)
{
    // The key exists but holds no values. TDM2 treats this as a settings failure: ok() turns false
    // and a box is shown, but the flag is never called. Connect failures differ: they keep ok()
    // true and set the flag.
    db.env.writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\KUB\\News]\n"));
    TDM2 dm(flag);
    EXPECT_FALSE(dm.ok());
    EXPECT_FALSE(dm.AdsConnection1.isConnected());
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Werte für den Datenbankzugriff konnten nicht gelesen werden!")});
    EXPECT_EQ(flag.calls, 0);
}

TEST_F(DMTest, AFailedConnectShowsItsMessageAndSetsTheFlag)
{
    struct Case {
        QString folder;
        QString message;
    };
    // Three bad folders are made under the environment root: one that does not exist, one that is
    // empty, and a plain file.
    const QString missing = db.env.root() + QStringLiteral("/Fehlt");
    const QString bare = db.env.root() + QStringLiteral("/Leer");
    QDir().mkpath(bare);
    const QString notAFolder = db.env.root() + QStringLiteral("/Datei");
    ASSERT_TRUE(QFile(notAFolder).open(QIODevice::WriteOnly));
    // The missing-folder and not-a-folder messages join a German explanation and the whatToDo hint
    // to the engine's English message after a blank CRLF line. The empty-path and bare-folder
    // cases show only the engine's message. Every message starts with "#49".
    const Case cases[] = {
        {QString(), QStringLiteral("#49 AdsConnection1: No database folder is set")},
        {missing, QStringLiteral("#49 Das Datenbankverzeichnis \"%1\" ist nicht vorhanden.%2\r\n\r\n"
                                 "AdsConnection1: The database folder \"%1\" does not exist")
                      .arg(missing, whatToDo())},
        {notAFolder, QStringLiteral("#49 Das Datenbankverzeichnis \"%1\" ist kein Verzeichnis.%2\r\n\r\n"
                                    "AdsConnection1: The database folder \"%1\" is not a folder")
                         .arg(notAFolder, whatToDo())},
        {bare,
         QStringLiteral("#49 AdsConnection1: The table file \"Verfasser.ADT\" does not exist in \"%1\"").arg(bare)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        boxes.clear();
        // Each case gets a fresh spy and a cleared recorder, so the single-box and flag checks see
        // only this case.
        FlagSpy caseFlag;
        pointSettingsAt(c.folder);
        TDM2 dm(caseFlag);
        // A failed connect does not end the program: ok() stays true, and only the flag marks the
        // database unavailable.
        EXPECT_TRUE(dm.ok());
        EXPECT_FALSE(dm.AdsConnection1.isConnected());
        EXPECT_TRUE(caseFlag.unavailable);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().text, c.message);
        EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Error);
    }
    // The bare folder is still empty afterwards: a failed connect writes no table or index file
    // into it.
    EXPECT_TRUE(QDir(bare).isEmpty());
}

// Another program holds the recipients' file, writing or in WAL mode, even idle: the box says so
// in German and names it, at once, without the engine's wait and its English message; once it
// lets go, a reconnect succeeds and the box is not shown again.
TEST_F(DMTest, AConnectThatMeetsALockNamesWhoHoldsIt)
{
    // Each statement list from HoldsThatKeepWritersOut is a different way of holding the
    // recipients' file. A separate process runs it on Adressen.ADT.
    for (const QStringList& statements : HoldsThatKeepWritersOut()) {
        SCOPED_TRACE(statements.join(u';').toStdString());
        db.connection.disconnect();
        LockingProcess holder;
        ASSERT_TRUE(holder.lock(db.folder() + QStringLiteral("/Adressen.ADT"), statements))
            << holder.error().toStdString();
        pointSettingsAt(db.folder());
        boxes.clear();
        FlagSpy caseFlag;
        TDM2 dm(caseFlag);
        EXPECT_TRUE(caseFlag.unavailable);
        ASSERT_EQ(boxes.boxes().size(), 1);
        // The expected text names the file, the folder, and the holding process by id and by the
        // name python3.
        EXPECT_EQ(boxes.boxes().first().text,
                  QStringLiteral("#49 Die Datei \"Adressen.ADT\" der Datenbank im Verzeichnis \"") + db.folder() +
                      QStringLiteral("\" wird von einem anderen Programm gesperrt (Prozess ") +
                      QString::number(holder.processId()) +
                      QStringLiteral(" (python3)). Bitte beenden Sie das andere Programm und starten Sie "
                                     "kubNEWSLETTER danach erneut."));
        EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Error);

        // Once the holder lets go, Reconnect on the same TDM2 succeeds and shows no further box.
        ASSERT_TRUE(holder.release());
        boxes.clear();
        EXPECT_TRUE(dm.Reconnect());
        EXPECT_TRUE(boxes.texts().isEmpty());
        // Disconnecting ends the iteration with no connection left on the files before the next
        // holder locks them.
        dm.AdsConnection1.disconnect();
    }
}

// The disk is full when the start writes a missing index file: one German box names the file and
// why, the program goes on without a database, and no file is left that was not written whole.
TEST_F(DMTest, AStartOnAFullDiskLeavesNoHalfWrittenIndexFile)
{
    db.connection.disconnect();
    const QString index = db.folder() + QStringLiteral("/Verfasser.ADI");
    // The sender index file is removed, so the start has to write it again.
    ASSERT_TRUE(QFile::remove(index));
    // The snapshot includes hidden files, so a leftover temporary or partial file would make the
    // final comparison fail.
    const QStringList before = QDir(db.folder()).entryList(QDir::Files | QDir::Hidden);
    pointSettingsAt(db.folder());

    // The optional lets TDM2 be built inside the FileSizeLimit scope and still be checked after
    // the limit is lifted.
    std::optional<TDM2> dm;
    {
        FileSizeLimit full(8);
        dm.emplace(flag);
    }

    EXPECT_TRUE(flag.unavailable);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("#49 AdsConnection1: Die Indexdatei \"Verfasser.ADI\" im "
                                                        "Datenbankverzeichnis \"") +
                                         db.folder() + QStringLiteral("\" konnte nicht geschrieben werden: ") +
                                         kFileSizeLimitReason + QStringLiteral(".")});
    // The listing equals the one taken before the start, so neither a truncated index file nor a
    // temporary file remains.
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(DMTest, NoSenderExistsLeavesTheSendersOpenByFirma)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    // NoSenderExists opens AbsendQuery with "ORDER BY Firma" added and answers false while rows
    // exist.
    EXPECT_FALSE(dm.NoSenderExists());
    ASSERT_TRUE(dm.AbsendQuery.isOpen());
    EXPECT_EQ(dm.AbsendQuery.sql(),
              (QStringList{QStringLiteral("SELECT * FROM Verfasser"), QStringLiteral("ORDER BY Firma")}));
    // Ordered by Firma, the first row is sender 2, not sender 1, so the order clause really took
    // effect.
    EXPECT_EQ(NewsTestDatabase::rowsOf(dm.AbsendQuery).section(u',', 0, 1), QStringLiteral("2,Agentur Süd"));
    EXPECT_EQ(dm.AbsendSource.rowCount(), 2);

    db.connection.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Verfasser"));
    // A delete made through another connection is seen, so each call runs the query again rather
    // than reusing the open result.
    EXPECT_TRUE(dm.NoSenderExists());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(DMTest, NoSenderExistsReportsAFailureAsFalse)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    dm.AdsConnection1.disconnect();
    // The cursor starts as default, so the cursorBefore check shows what the failing query left
    // behind.
    ScreenCursor::set(CursorShape::Default);
    // A failing query is reported by a "#89" box naming the query, and the call answers false
    // rather than true.
    EXPECT_FALSE(dm.NoSenderExists());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text,
              QStringLiteral("#89 AbsendQuery: The connection AdsConnection1 is not connected"));
    // The box appears with the default cursor, so the hourglass shown for the query has already
    // been given back.
    EXPECT_EQ(boxes.boxes().first().cursorBefore, CursorShape::Default);
}

TEST_F(DMTest, QueriesShowTheHourglassAndGiveTheCursorBack)
{
    QList<CursorShape> seen;
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    // The query announces its new result while it is still at work.
    QObject::connect(&dm.AbsendQuery, &DbQuery::resultChanged, &dm.AbsendSource,
                     [&] { seen.append(ScreenCursor::current()); });
    // Both starting shapes are tried. The hourglass shows during the query, and afterwards the
    // cursor is exactly what it was before, even when that was already the hourglass.
    for (CursorShape before : {CursorShape::Default, CursorShape::Hourglass}) {
        ScreenCursor::set(before);
        seen.clear();
        dm.NoSenderExists();
        EXPECT_EQ(seen.last(), CursorShape::Hourglass);
        EXPECT_EQ(ScreenCursor::current(), before);
    }
    // The cursor is global, so it is set back to default for the tests that follow.
    ScreenCursor::set(CursorShape::Default);
}

TEST_F(DMTest, ReconnectIsHarmlessWhenConnectedAndReportsAFailure)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    // Reconnect on a live connection answers true. After a disconnect it connects again, and
    // neither case shows a box.
    EXPECT_TRUE(dm.Reconnect());
    dm.AdsConnection1.disconnect();
    EXPECT_TRUE(dm.Reconnect());
    EXPECT_TRUE(dm.AdsConnection1.isConnected());
    EXPECT_TRUE(boxes.texts().isEmpty());

    dm.AdsConnection1.disconnect();
    // The fixture's connection is closed as well before the folder is removed.
    db.connection.disconnect();
    ASSERT_TRUE(QDir(db.folder()).removeRecursively());
    // Without the folder, Reconnect answers false and shows the same "#49" missing-folder box as a
    // failed start does.
    EXPECT_FALSE(dm.Reconnect());
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("#49 Das Datenbankverzeichnis \"%1\" ist nicht vorhanden.%2\r\n\r\n"
                                         "AdsConnection1: The database folder \"%1\" does not exist")
                              .arg(db.folder(), whatToDo())});
}

TEST_F(DMTest, DeleteCascadeRolledBackByAFailureLeavesBothTables)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    // The temporary trigger aborts any delete on Verfasser. The transaction's second statement
    // therefore fails after the first has already deleted sender 1's recipients.
    dm.AdsConnection1.execute(QStringLiteral("Test"),
                              QStringLiteral("CREATE TEMP TRIGGER fail BEFORE DELETE ON Verfasser "
                                             "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    dm.EmpfQuery.setSql({QStringLiteral("DELETE FROM Adressen"), QStringLiteral("WHERE AbsenderID = :ID")});
    dm.EmpfQuery.param(0).setAsInteger(1);
    dm.AbsendQuery.setSql({QStringLiteral("DELETE FROM Verfasser"), QStringLiteral("WHERE ID = :ID")});
    dm.AbsendQuery.param(0).setAsInteger(1);
    try {
        dm.AdsConnection1.beginTransaction();
        dm.EmpfQuery.execSql();
        dm.AbsendQuery.execSql();
        dm.AdsConnection1.commit();
        FAIL() << "the trigger must stop the sender delete";
    } catch (const EDatabaseError&) {
        if (dm.AdsConnection1.inTransaction())
            dm.AdsConnection1.rollback();
    }
    // Senders 1 and 2 and recipients 1 to 5 are all still there, so the rollback undid the
    // recipient delete too.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID FROM Verfasser ORDER BY ID")), QStringLiteral("1|2"));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID FROM Adressen ORDER BY ID")), QStringLiteral("1|2|3|4|5"));
}

TEST_F(DMTest, AppendedRowsGetFreshIdsAlsoAfterTheirSenderWasDeleted)
{
    pointSettingsAt(db.folder());
    TDM2 dm(flag);
    // The wizard's save of a new sender.
    dm.AbsendQuery.setSql({QStringLiteral("SELECT * FROM Verfasser"), QStringLiteral("ORDER BY Firma")});
    dm.AbsendQuery.open();
    dm.AbsendQuery.append();
    dm.AbsendQuery.fieldByName(QStringLiteral("Firma")).setAsString(QStringLiteral("Neu"));
    dm.AbsendQuery.fieldByName(QStringLiteral("UserID")).setAsString(QString());
    dm.AbsendQuery.post();
    // The fixture holds senders 1 and 2, so the new sender gets 3.
    EXPECT_EQ(dm.AbsendQuery.fieldByName(QStringLiteral("ID")).asInteger(), 3);

    db.connection.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Verfasser WHERE ID = 3"));
    dm.AbsendQuery.append();
    dm.AbsendQuery.fieldByName(QStringLiteral("Firma")).setAsString(QStringLiteral("Neuer"));
    dm.AbsendQuery.post();
    // Sender 3 is deleted before the next append, yet the new row gets 4: ids are not handed out
    // again.
    EXPECT_EQ(dm.AbsendQuery.fieldByName(QStringLiteral("ID")).asInteger(), 4);

    // A recipient added to an open recipient list.
    dm.EmpfQuery.setSql({QStringLiteral("SELECT * FROM Adressen"), QStringLiteral("WHERE AbsenderID = :ID"),
                         QStringLiteral("ORDER BY Name")});
    dm.EmpfQuery.param(0).setAsInteger(4);
    dm.EmpfQuery.open();
    dm.EmpfQuery.append();
    dm.EmpfQuery.fieldByName(QStringLiteral("AbsenderID")).setAsInteger(4);
    dm.EmpfQuery.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Ohm"));
    dm.EmpfQuery.fieldByName(QStringLiteral("Status")).setAsInteger(0);
    dm.EmpfQuery.fieldByName(QStringLiteral("Send")).setAsBoolean(true);
    dm.EmpfQuery.post();
    // The fixture holds recipients 1 to 5, so the new one gets 6. Send keeps the value set before
    // the post.
    EXPECT_EQ(dm.EmpfQuery.fieldByName(QStringLiteral("ID")).asInteger(), 6);
    EXPECT_TRUE(dm.EmpfQuery.fieldByName(QStringLiteral("Send")).asBoolean());
}

TEST(DMSchemaTest, WidthsAreEnforcedAndNothingIsCut)
{
    NewsTestDatabase db;
    DbQuery query(db.connection, QStringLiteral("EmpfQuery"));
    query.setSql({QStringLiteral("UPDATE Adressen"), QStringLiteral("SET Name = :Name, Email = :Email"),
                  QStringLiteral("WHERE ID = :ID")});
    // 35 of each letter make 70 characters. Name's limit of 70 therefore counts characters, since
    // these letters take more than one byte in any encoding.
    const QString umlauts70 = QString(35, QChar(0xC4)) + QString(35, QChar(0xDF)); // "Ä" and "ß"
    // 38 letters plus the 12-character domain make exactly the 50 that Email allows.
    const QString address50 = QString(38, u'a') + QStringLiteral("@example.org");
    struct Case {
        QString name;
        QString email;
        QString error; // empty: stored as given
    };
    // The first case stores the values in row 1. The next two are each one character over, at
    // Name's 71st and Email's 51st character, and are refused.
    const Case cases[] = {
        {umlauts70, address50, {}},
        {umlauts70 + QChar(0xFC), address50,
         QStringLiteral("EmpfQuery: CHECK constraint failed: Name longer than 70 characters")},
        {QStringLiteral("Kurz"), u'b' + address50,
         QStringLiteral("EmpfQuery: CHECK constraint failed: Email longer than 50 characters")},
    };
    for (const Case& c : cases) {
        query.param(0).setAsString(c.name);
        query.param(1).setAsString(c.email);
        query.param(2).setAsInteger(1);
        QString error;
        try {
            query.execSql();
        } catch (const EDatabaseError& e) {
            error = e.message();
        }
        // A refusal arrives as EDatabaseError, and its message starts with the query name.
        EXPECT_EQ(error, c.error);
        // A refused value leaves the stored one as it was.
        EXPECT_EQ(db.rows(QStringLiteral("SELECT Name, Email FROM Adressen WHERE ID = 1")),
                  umlauts70 + u',' + address50);
    }
}

// Stored files keep the recipient columns in this order, with these widths and collations.
TEST(DMSchemaTest, RecipientColumnsKeepTheirStoredOrderWidthsAndCollations)
{
    const DbSchema& schema = newsDatabaseSchema();
    const int table = schema.indexOfTable(QStringLiteral("Adressen"));
    ASSERT_GE(table, 0);
    // The names are indexed by DbColumnType's numeric value, so their order must match the
    // enumeration.
    const char* const types[] = {"Integer", "AutoIncrement", "SmallInt", "Boolean", "Text"};
    QStringList columns;
    for (const DbColumn& column : schema.tables.at(table).columns) {
        QString shown = column.name + u' ' + QLatin1String(types[static_cast<int>(column.type)]);
        if (column.type == DbColumnType::Text)
            shown += u' ' + QString::number(column.width) + u' ' + column.collation;
        // Only Text columns add width and collation. Trimming drops the trailing space a column
        // without collation leaves, so "Anrede Text 40 " becomes "Anrede Text 40".
        columns.append(shown.trimmed());
    }
    EXPECT_EQ(
        columns,
        (QStringList{QStringLiteral("AbsenderID Integer"), QStringLiteral("ID AutoIncrement"),
                     QStringLiteral("Name Text 70 DE"), QStringLiteral("Anrede Text 40"),
                     QStringLiteral("Strasse Text 50"), QStringLiteral("Ort Text 50"), QStringLiteral("Email Text 50"),
                     QStringLiteral("PLZ Text 15"), QStringLiteral("ZName Text 70"), QStringLiteral("Land Text 5"),
                     QStringLiteral("Tel Text 40"), QStringLiteral("Fax Text 40"), QStringLiteral("ZAdresse Text 50"),
                     QStringLiteral("Status SmallInt"), QStringLiteral("Send Boolean"),
                     QStringLiteral("Firma Text 70 DE"), QStringLiteral("Titel Text 25"),
                     QStringLiteral("Vorname Text 50"), QStringLiteral("BFormel Text 100")}));
}

TEST(DMSchemaTest, NamesSortTheGermanWay)
{
    NewsTestDatabase db;
    // In this order, Ä sorts with A (Ärger after Adam, before Bauer) and lower-case "de Vries"
    // sorts between B and Z.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Name FROM Adressen ORDER BY Name")),
              QStringLiteral("Adam|Ärger|Bauer|de Vries|Zorn"));
    db.connection.execute(QStringLiteral("Test"), QStringLiteral("UPDATE Verfasser SET Firma = 'ärzte' WHERE ID = 1"));
    // Lower-case ä still sorts as a, so "ärzte" comes after "Agentur Süd" because g sorts before
    // r.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Firma FROM Verfasser ORDER BY Firma")),
              QStringLiteral("Agentur Süd|ärzte"));
}

TEST(DMSchemaTest, OneSendersRecipientsAreReadInNameOrderWithoutASort)
{
    // Sorting 100,000 names in the German collation on every opening costs more than reading them.
    NewsTestDatabase db;
    // SQLite's query plan for the query that lists one sender's recipients.
    const QString plan =
        db.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM Adressen\nWHERE AbsenderID = 1\nORDER BY Name"));
    EXPECT_TRUE(plan.contains(QLatin1String("ABSENDERID_NAME"))) << plan.toStdString();
    // The plan must use the ABSENDERID_NAME index and must have no TEMP B-TREE, meaning the rows
    // come in name order from the index with no separate sort step.
    EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
}

TEST(DMSchemaTest, CreatesTheEmptyDatabaseOnlyWhereNothingIsToLose)
{
    TestEnvironment env;
    const QString fresh = env.root() + QStringLiteral("/neu/Datenbank");
    // The parent folders do not exist yet, and creation makes them.
    ASSERT_TRUE(CreateEmptyDatabase(fresh).ok);
    QStringList files = QDir(fresh).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("Adressen.ADI"), QStringLiteral("Adressen.ADT"),
                                  QStringLiteral("Verfasser.ADI"), QStringLiteral("Verfasser.ADT")}));
    EXPECT_TRUE(DbConnection::checkFolder(fresh, newsDatabaseSchema()).ok);
    {
        DbConnection connection(QStringLiteral("AdsConnection1"), newsDatabaseSchema());
        connection.setConnectPath(fresh);
        connection.connect();
        DbQuery query(connection, QStringLiteral("Probe"));
        // The recipients' file is reachable under the schema name Adressen, so its own
        // sqlite_master lists its indexes.
        query.setSql({QStringLiteral("SELECT name FROM Adressen.sqlite_master WHERE type = 'index' ORDER BY name")});
        query.open();
        EXPECT_EQ(NewsTestDatabase::rowsOf(query), QStringLiteral("ABSENDERID|ABSENDERID_NAME|FIRMA|ID"));
    }

    // A folder with anything in it is left alone.
    const DbCreateResult again = CreateEmptyDatabase(fresh);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("The folder \"%1\" is not empty").arg(fresh));
    // An empty folder path is refused as well.
    EXPECT_FALSE(CreateEmptyDatabase(QString()).ok);

    // A restore that failed half-way left the old database aside: no fresh database covers it.
    const QString empty = env.root() + QStringLiteral("/leer");
    QDir().mkpath(empty);
    // With the old-database folder present, creation is refused even for an empty folder. The
    // message names ADS_OLD and nothing is written into the folder.
    QDir().mkpath(AppPaths::oldDatabaseFolder());
    const DbCreateResult refused = CreateEmptyDatabase(empty);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("ADS_OLD"))) << refused.message.toStdString();
    EXPECT_TRUE(QDir(empty).isEmpty());
}

} // namespace
