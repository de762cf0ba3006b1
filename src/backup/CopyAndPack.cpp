#include "backup/CopyAndPack.h"

#include "backup/BackupReporting.h"
#include "core/DatabaseLockNote.h"
#include "core/Records.h"
#include "platform/DbConnection.h"
#include "platform/DbError.h"
#include "platform/DbQuery.h"
#include "platform/DbTable.h"

#include <QFile>
#include <QScopeGuard>

#include <exception>

namespace {

QString exceptionText(const std::exception& e)
{
    // what() is read as UTF-8 bytes.
    return QString::fromUtf8(e.what());
}

// The caption of a table while it is packed.
QString packCaption(const QString& table)
{
    if (table == QLatin1String("Adressen"))
        return QStringLiteral("Empfänger-DB");
    if (table == QLatin1String("Verfasser"))
        return QStringLiteral("Absender-DB");
    return table;
}

// The tables whose files are in the list, in list order.
QStringList tablesOf(const QStringList& files, const DbSchema& schema)
{
    // Follows the file list's order. A file matching no table, such as an index file, adds
    // nothing. A file matching two table definitions adds both.
    QStringList tables;
    for (const QString& file : files) {
        for (const DbTableDef& table : schema.tables) {
            if (table.tableFileName() == file)
                tables.append(table.name);
        }
    }
    return tables;
}

} // namespace

BackupResult CopyAndPackDatabase(const TBackupDatabase& db, IBackupProgress& progress, const QString& destDir,
                                 const TCopyAndPackSeams& seams)
{
    const BackupResult cancelled{BackupOutcome::Cancelled};
    const QStringList files = TDBFiles().Items;
    const QStringList tables = tablesOf(files, db.live.schema());
    const auto stage = [&](const QString& name) {
        if (seams.beforeStage)
            seams.beforeStage(name);
    };
    // The window is refreshed only when a cancel is seen, so the user sees it taken before the
    // return.
    const auto cancelRequested = [&progress] {
        if (!progress.cancelRequested())
            return false;
        progress.refresh();
        return true;
    };
    const auto stepBars = [&progress] {
        progress.stepFileBar();
        progress.stepTotalBar();
    };

    progress.showStep(QString());
    progress.showFile(QString());
    // Each file and each table steps the total bar once. For example, 6 files and 2 tables give a
    // maximum of 8.
    progress.setBarMaxima(1, int(files.size() + tables.size()));
    progress.pause();
    for (DbQuery* view : db.views)
        view->disableControls();
    auto resume = qScopeGuard([&db] {
        for (auto view = db.views.rbegin(); view != db.views.rend(); ++view)
            (*view)->enableControls();
    });
    if (cancelRequested())
        return cancelled;

    progress.showStep(QStringLiteral("Datenbankdateien werden kopiert"));
    progress.pause();
    if (cancelRequested())
        return cancelled;
    // Another program writing, or in WAL mode, keeps the program from the database it saves.
    if (const QString note =
            DatabaseUseNote(db.live.connectPath(), db.live.schema(), DatabaseUse::Writing, LockRequest::TryAgain);
        !note.isEmpty())
        return {.outcome = BackupOutcome::BackupLocked, .message = note};
    const QString source = db.live.connectPath() + u'/';
    const QString target = destDir + u'/';
    try {
        for (const QString& file : files) {
            progress.showFile(file);
            progress.setFileBar(0);
            progress.pause();
            if (cancelRequested())
                return cancelled;
            stage(QStringLiteral("copy:") + file);
            // Dropping the last four characters turns "Adressen.ADT" into "Adressen". Only an .ADT
            // file whose stem names a listed table is copied through the connection. Every other
            // file is copied byte by byte.
            const qsizetype table = tables.indexOf(file.left(file.size() - 4));
            if (file.endsWith(QLatin1String(".ADT")) && table >= 0) {
                db.live.copyTableFile(tables[table], target + file);
            } else {
                // QFile::copy does not overwrite an existing file, so a leftover copy is removed
                // first.
                QFile::remove(target + file);
                if (!QFile::copy(source + file, target + file))
                    return {.outcome = BackupOutcome::FileNotCopied, .file = file};
            }
            stepBars();
            progress.pause();
        }
    } catch (const std::exception& e) {
        // A lock of another program is said in German first; the engine's text follows.
        const QString lock =
            DatabaseUseNote(db.live.connectPath(), db.live.schema(), DatabaseUse::Locked, LockRequest::TryAgain);
        return {.outcome = BackupOutcome::CopyFailed,
                .message = lock.isEmpty() ? exceptionText(e) : lock + QStringLiteral("\r\n\r\n") + exceptionText(e)};
    }

    progress.showStep(QStringLiteral("Datenbankdateien komprimieren"));
    progress.showFile(QString());
    progress.setFileBar(0);
    progress.pause();
    if (cancelRequested())
        return cancelled;
    // The guard is set before connect, so a half-opened copy or a packer left open by a throw is
    // still closed. The connection closes after the packer that used it.
    auto closeCopy = qScopeGuard([&db] {
        try {
            db.packer.close();
            db.copy.disconnect();
        } catch (const EDatabaseError&) {
            // Closing a connection that failed to open has nothing left to report.
        }
    });
    try {
        stage(QStringLiteral("connect"));
        // Pointing the second connection at destDir means packing changes only the copies, never
        // the live files.
        db.copy.setConnectPath(destDir);
        db.copy.connect();
    } catch (const std::exception& e) {
        return {.outcome = BackupOutcome::CopyNotConnected, .message = exceptionText(e)};
    }
    try {
        for (const QString& table : tables) {
            progress.showFile(packCaption(table));
            progress.setFileBar(0);
            progress.pause();
            if (cancelRequested())
                return cancelled;
            stage(QStringLiteral("pack:") + table);
            db.packer.setTableName(table);
            // Each table is opened exclusively for its pack and closed again before the next
            // table.
            db.packer.setExclusive(true);
            db.packer.open();
            db.packer.pack();
            db.packer.close();
            stepBars();
            progress.pause();
            // Checked after each table as well, so a cancel during a long pack stops before the
            // next table starts.
            if (cancelRequested())
                return cancelled;
        }
    } catch (const std::exception& e) {
        return {.outcome = BackupOutcome::PackFailed, .message = exceptionText(e)};
    }
    return {BackupOutcome::BackedUp};
}
