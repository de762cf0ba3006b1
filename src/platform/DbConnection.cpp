/*
 * Opens a folder of SQLite files, one per table, as one connection: the first table's file is the
 * main database and each further file is attached under the schema name the schema gives it.
 * connect checks the folder and files, opens them read-write, checks each table's column names and
 * creates the indexes and any missing index file; on an EDatabaseError the half-made connection is
 * removed and the error rethrown. createDatabaseFiles makes a new folder's files and deletes them
 * again when a step fails. checkFolder opens read-only, runs a quick check and reports the outcome
 * in its result instead of throwing. DbTransaction rolls back on destruction unless commit
 * succeeded.
 */
#include "platform/DbConnection.h"

#include "platform/DbCollation.h"
#include "platform/DbError.h"
#include "platform/DbFileCheck.h"
#include "platform/DbQuery.h"
#include "platform/DbSqlite.h"
#include "platform/FileErrorText.h"
#include "platform/PrivateFiles.h"
#include "platform/SystemWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <sqlite3.h>

namespace {

enum class OpenMode { ReadWrite, ReadOnly, Create };

// Qt needs a distinct connection name per open database; the atomic counter keeps names distinct
// across threads, e.g. "kubdb-X-1" and then "kubdb-X-2" for component "X".
QString uniqueConnectionName(const QString& component)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kubdb-%1-%2").arg(component).arg(++counter);
}

// SQLite URI of a file; the path is percent-encoded so '?', '#' and '%' in folder names stay.
QString fileUri(const QString& path, OpenMode mode)
{
    // "rw" fails on a missing file rather than creating it; only Create uses "rwc".
    const char* modeText = mode == OpenMode::ReadOnly ? "ro" : (mode == OpenMode::Create ? "rwc" : "rw");
    // The path is made absolute and cleaned, and only '/' stays unencoded, so "/d/a#b/t.db" gives
    // "file:/d/a%23b/t.db?mode=rw".
    return QStringLiteral("file:") +
           QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), "/")) +
           QStringLiteral("?mode=") + QLatin1String(modeText);
}

QString filePath(const QString& folder, const QString& fileName)
{
    return QDir(folder).filePath(fileName);
}

void checkFolderAndFiles(const QString& component, const QString& folder, const DbSchema& schema, OpenMode mode)
{
    // An empty name would make SQLite open a temporary database.
    if (folder.trimmed().isEmpty())
        throw EDatabaseError(component, QStringLiteral("No database folder is set"));
    const QFileInfo folderInfo(folder);
    // A path that exists but is not a folder gets its own message, ahead of the missing-folder
    // case.
    if (folderInfo.exists() && !folderInfo.isDir())
        throw EDatabaseError(component, QStringLiteral("The database folder \"%1\" is not a folder").arg(folder));
    if (!folderInfo.isDir())
        throw EDatabaseError(component, QStringLiteral("The database folder \"%1\" does not exist").arg(folder));
    // In Create mode any existing table file refuses the whole folder, so nothing is overwritten;
    // otherwise every table file must exist.
    for (const DbTableDef& table : schema.tables) {
        const bool exists = QFileInfo::exists(filePath(folder, table.tableFileName()));
        if (mode != OpenMode::Create && !exists)
            throw EDatabaseError(
                component,
                QStringLiteral("The table file \"%1\" does not exist in \"%2\"").arg(table.tableFileName(), folder));
        if (mode == OpenMode::Create && exists)
            throw EDatabaseError(
                component,
                QStringLiteral("The table file \"%1\" already exists in \"%2\"").arg(table.tableFileName(), folder));
    }
}

// Throws unless the file of table index i holds the table with the expected column names.
void validateTable(QSqlDatabase& db, const QString& component, const DbSchema& schema, int i)
{
    const DbTableDef& table = schema.tables.at(i);
    const QString file = table.tableFileName() + QStringLiteral(": ");
    QSqlQuery query(db);
    // table_info returns one row per column, with the column name at index 1; a missing table
    // returns no rows.
    DbSqlite::exec(query, component,
                   QStringLiteral("PRAGMA %1.table_info(%2)")
                       .arg(quoteIdentifier(schema.schemaNameOf(i)), quoteIdentifier(table.name)),
                   {}, file);
    QStringList found;
    while (query.next())
        found.append(query.value(1).toString());
    if (found.isEmpty())
        throw EDatabaseError(component, file + QStringLiteral("the file holds no table \"%1\"").arg(table.name));
    QStringList expected;
    for (const DbColumn& column : table.columns)
        expected.append(column.name);
    // The names are compared in order and without regard to case: "ID,Name" matches "id,name", but
    // a changed order, a missing column or an extra column fails.
    if (found.join(u',').compare(expected.join(u','), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(component, file + QStringLiteral("the table \"%1\" has the columns (%2) instead of (%3)")
                                                   .arg(table.name, found.join(QStringLiteral(", ")),
                                                        expected.join(QStringLiteral(", "))));
}

void closeAndRemove(QSqlDatabase& db, const QString& connectionName)
{
    db.close();
    // The handle is released before removeDatabase, because Qt warns about removing a connection
    // that a QSqlDatabase still refers to.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

// SQLite creates its files readable by everyone (and gives its journals the rights of their
// database file); an empty file made beforehand is taken as a new database with its rights.
void createEmptyPrivateFile(const QString& component, const QString& path)
{
    QFile file(path);
    // NewOnly fails when the file exists, so an existing file is never truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, PrivateFiles::kFilePermissions))
        throw EDatabaseError(component, QStringLiteral("The file \"%1\" could not be created: %2")
                                            .arg(QFileInfo(path).fileName(), file.errorString()));
}

// Opens the first table's file, attaches the others, registers the collation and settles the
// journal mode; the caller removes the connection when this throws.
QSqlDatabase openFolder(const QString& connectionName, const QString& component, const QString& folder,
                        const DbSchema& schema, OpenMode mode)
{
    // These files are created before the open, so SQLite's "rwc" open finds empty files and keeps
    // their private rights.
    if (mode == OpenMode::Create) {
        for (const DbTableDef& table : schema.tables)
            createEmptyPrivateFile(component, filePath(folder, table.tableFileName()));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // Read-only mode is set in both the driver option and the URI's mode=ro.
    db.setConnectOptions(mode == OpenMode::ReadOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                                                    : QStringLiteral("QSQLITE_OPEN_URI"));
    const DbTableDef& first = schema.tables.first();
    db.setDatabaseName(fileUri(filePath(folder, first.tableFileName()), mode));
    if (!db.open()) {
        const QString text = db.lastError().databaseText();
        throw EDatabaseError(component, first.tableFileName() + QStringLiteral(": ") +
                                            (text.isEmpty() ? db.lastError().driverText() : text));
    }
    // SQLite collations belong to the connection, so this one registration serves the main file
    // and every attached file.
    if (!registerGermanCollation(DbSqlite::handle(db)))
        throw EDatabaseError(component, QStringLiteral("The collation DE could not be registered"));
    QSqlQuery query(db);
    // Index 0 is the main database, opened above; every later index is attached first. Each file
    // also gets a cache_size of -65536, meaning 65536 KiB.
    for (int i = 0; i < schema.tables.size(); ++i) {
        const DbTableDef& table = schema.tables.at(i);
        const QString prefix = table.tableFileName() + QStringLiteral(": ");
        const QString schemaName = quoteIdentifier(schema.schemaNameOf(i));
        // The file URI is bound as a parameter; the schema name is quoted into the statement text.
        if (i > 0)
            DbSqlite::exec(query, component, QStringLiteral("ATTACH DATABASE ? AS ") + schemaName,
                           {fileUri(filePath(folder, table.tableFileName()), mode)}, prefix);
        // The first statement that reads a file tells a garbage file from a database.
        if (mode == OpenMode::ReadOnly)
            DbSqlite::exec(query, component, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(schemaName),
                           {}, prefix);
        else
            DbSqlite::exec(query, component, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(schemaName), {},
                           prefix);
        // Room for the pages a large write transaction changes: a smaller cache spills them
        // to the journal with a sync each time.
        DbSqlite::exec(query, component, QStringLiteral("PRAGMA %1.cache_size = -65536").arg(schemaName), {}, prefix);
    }
    return db;
}

// Written past QSaveFile's buffer: a full disk shows at the write, with its reason, and no file
// is left that was not written whole (QSaveFile's buffered flush would report no failure).
void writeIndexFile(const QString& component, const QString& folder, const DbTableDef& table)
{
    // QSaveFile writes to a temporary file and renames it over the index file only on commit.
    QSaveFile file(filePath(folder, table.indexFileName()));
    const QByteArray text = table.indexFileText().toUtf8();
    QString reason;
    // The rights are set on the temporary file before anything is written, and the commit carries
    // them to the index file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(PrivateFiles::kFilePermissions))
        reason = file.errorString();
    else if (const int error = WriteAll(file.handle(), text.constData(), text.size()))
        reason = FileErrorText(error);
    else if (!file.commit())
        reason = file.errorString();
    // The reason comes from the first step that failed.
    if (!reason.isEmpty())
        throw EDatabaseError(component, QStringLiteral("Die Indexdatei \"%1\" im Datenbankverzeichnis \"%2\" "
                                                       "konnte nicht geschrieben werden: %3.")
                                            .arg(table.indexFileName(), folder, reason));
}

} // namespace

DbConnection::DbConnection(QString componentName, DbSchema schema)
    : m_name(std::move(componentName)), m_schema(std::move(schema))
{}

DbConnection::~DbConnection()
{
    try {
        disconnect();
    } catch (const EDatabaseError&) {
        // Nothing can be reported while the program ends.
    }
}

void DbConnection::connect()
{
    // A second call while connected keeps the existing connection and does not recheck anything.
    if (isConnected())
        return;
    const QString folder = m_connectPath;
    checkFolderAndFiles(m_name, folder, m_schema, OpenMode::ReadWrite);
    // Every connect gets a fresh name, so an earlier connection that was removed cannot clash with
    // this one.
    m_connectionName = uniqueConnectionName(m_name);
    try {
        m_db = openFolder(m_connectionName, m_name, folder, m_schema, OpenMode::ReadWrite);
        for (int i = 0; i < m_schema.tables.size(); ++i)
            validateTable(m_db, m_name, m_schema, i);
        // The indexes are made only after every table has passed validation.
        ensureIndexes();
    } catch (const EDatabaseError&) {
        closeAndRemove(m_db, m_connectionName);
        throw;
    }
}

void DbConnection::ensureIndexes()
{
    QSqlQuery query(m_db);
    for (int i = 0; i < m_schema.tables.size(); ++i) {
        const DbTableDef& table = m_schema.tables.at(i);
        for (const QString& sql : table.createIndexSql(m_schema.schemaNameOf(i)))
            DbSqlite::exec(query, m_name, sql, {}, table.tableFileName() + QStringLiteral(": "));
        // An empty one is what a write that failed before it was made whole left behind.
        const QFileInfo index(filePath(m_connectPath, table.indexFileName()));
        // A non-empty index file is left as it is, and so is a folder with that name.
        if (!index.exists() || (index.isFile() && index.size() == 0))
            writeIndexFile(m_name, m_connectPath, table);
    }
}

void DbConnection::disconnect()
{
    // The registered queries are closed even when no database is open.
    for (DbQuery* query : std::as_const(m_queries))
        query->close();
    if (!m_db.isValid())
        return;
    // An open transaction is rolled back before the close.
    if (inTransaction())
        rollback();
    closeAndRemove(m_db, m_connectionName);
}

QSqlDatabase DbConnection::database(const QString& component) const
{
    if (!isConnected())
        throw EDatabaseError(component, QStringLiteral("The connection %1 is not connected").arg(m_name));
    return m_db;
}

void DbConnection::execute(const QString& component, const QString& sql, const QList<QVariant>& values)
{
    QSqlQuery query(database(component));
    DbSqlite::exec(query, component, sql, values);
}

void DbConnection::beginTransaction()
{
    execute(m_name, QStringLiteral("BEGIN"));
}

void DbConnection::commit()
{
    execute(m_name, QStringLiteral("COMMIT"));
}

void DbConnection::rollback()
{
    execute(m_name, QStringLiteral("ROLLBACK"));
}

bool DbConnection::inTransaction() const
{
    // sqlite3_get_autocommit returns 0 only inside an explicit transaction; with no open handle
    // this reports none.
    sqlite3* handle = DbSqlite::handle(m_db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

QString DbConnection::schemaNameOf(const QString& component, const QString& tableName) const
{
    const int index = m_schema.indexOfTable(tableName);
    // A table name the schema does not know throws rather than returning a default schema.
    if (index < 0)
        throw EDatabaseError(component, QStringLiteral("The table \"%1\" does not exist").arg(tableName));
    return m_schema.schemaNameOf(index);
}

void DbConnection::copyTableFile(const QString& tableName, const QString& destinationFile)
{
    const QString schemaName = schemaNameOf(m_name, tableName);
    // The old copy must go, because createEmptyPrivateFile refuses an existing file.
    if (QFileInfo::exists(destinationFile) && !QFile::remove(destinationFile))
        throw EDatabaseError(m_name, QStringLiteral("The file \"%1\" could not be replaced").arg(destinationFile));
    try {
        // VACUUM INTO accepts an empty existing file, so the copy keeps the private rights it was
        // created with.
        createEmptyPrivateFile(m_name, destinationFile);
        // Only that table's attached file is copied, compacted, to the absolute path, which is
        // bound as a parameter.
        execute(m_name, QStringLiteral("VACUUM %1 INTO ?").arg(quoteIdentifier(schemaName)),
                {QDir::cleanPath(QFileInfo(destinationFile).absoluteFilePath())});
    } catch (const EDatabaseError&) {
        // A partly written copy is not left behind.
        QFile::remove(destinationFile);
        throw;
    }
}

void DbConnection::createDatabaseFiles(const QString& component, const QString& folder, const DbSchema& schema)
{
    // This check runs outside the try, so files that already existed are never deleted below.
    checkFolderAndFiles(component, folder, schema, OpenMode::Create);
    const QString connectionName = uniqueConnectionName(component);
    QSqlDatabase db;
    try {
        db = openFolder(connectionName, component, folder, schema, OpenMode::Create);
        for (int i = 0; i < schema.tables.size(); ++i) {
            const DbTableDef& table = schema.tables.at(i);
            const QString prefix = table.tableFileName() + QStringLiteral(": ");
            QSqlQuery query(db);
            DbSqlite::exec(query, component, table.createTableSql(schema.schemaNameOf(i)), {}, prefix);
            for (const QString& sql : table.createIndexSql(schema.schemaNameOf(i)))
                DbSqlite::exec(query, component, sql, {}, prefix);
            // Each table's index file is written once its table and indexes exist.
            writeIndexFile(component, folder, table);
        }
        // The connection is closed and removed on success too, so the caller is left with only the
        // files.
        closeAndRemove(db, connectionName);
    } catch (const EDatabaseError&) {
        closeAndRemove(db, connectionName);
        // Each table file and index file of the schema is removed, whether or not it was reached.
        for (const DbTableDef& table : schema.tables) {
            QFile::remove(filePath(folder, table.tableFileName()));
            QFile::remove(filePath(folder, table.indexFileName()));
        }
        throw;
    }
}

DbCheckResult DbConnection::checkFolder(const QString& folder, const DbSchema& schema)
{
    const QString component = QStringLiteral("DatabaseCheck");
    const QString connectionName = uniqueConnectionName(component);
    QSqlDatabase db;
    DbCheckResult result;
    try {
        // The folder check is inside the try, so its errors also end up in the result's message.
        checkFolderAndFiles(component, folder, schema, OpenMode::ReadOnly);
        db = openFolder(connectionName, component, folder, schema, OpenMode::ReadOnly);
        QSqlQuery query(db);
        for (int i = 0; i < schema.tables.size(); ++i) {
            validateTable(db, component, schema, i);
            const QString prefix = schema.tables.at(i).tableFileName() + QStringLiteral(": ");
            // quick_check reports at most kCheckFindings problems, and a sound file returns a
            // single row "ok".
            DbSqlite::exec(query, component,
                           QStringLiteral("PRAGMA %1.quick_check(%2)")
                               .arg(quoteIdentifier(schema.schemaNameOf(i)))
                               .arg(kCheckFindings),
                           {}, prefix);
            QStringList findings;
            while (query.next())
                findings.append(query.value(0).toString());
            // Any other result, e.g. two rows naming damaged pages, is joined with "; " into the
            // error.
            if (findings != QStringList{QStringLiteral("ok")})
                throw EDatabaseError(component, prefix + findings.join(QStringLiteral("; ")));
        }
        result.ok = true;
    } catch (const EDatabaseError& e) {
        result.message = e.message();
    }
    // This runs on both outcomes; on a failure before the open, db is still the default, unopened
    // one.
    closeAndRemove(db, connectionName);
    return result;
}

DbTransaction::DbTransaction(DbConnection& connection) : m_connection(connection)
{
    // This throws when the connection is not connected, and then no transaction object exists.
    m_connection.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    // The rollback is skipped after a successful commit and also when nothing is open any more,
    // e.g. after a disconnect.
    if (m_done || !m_connection.inTransaction())
        return;
    try {
        m_connection.rollback();
    } catch (const EDatabaseError&) {
        // The transaction ends with the connection at the latest.
    }
}

void DbTransaction::commit()
{
    // m_done is set only when COMMIT did not throw, so a failed commit is still rolled back by the
    // destructor while its transaction stays open.
    m_connection.commit();
    m_done = true;
}
