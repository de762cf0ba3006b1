#include "backup/ArchiveCheck.h"

#include "backup/ZipEvents.h"
#include "core/Records.h"
#include "platform/DbFileCheck.h"
#include "platform/DbSchema.h"
#include "platform/ZipEngine.h"

namespace {

const QByteArray kTableHead = QByteArrayLiteral("SQLite format 3\0");

// How a database file made by our writer begins: a table file with the SQLite header, an index
// file with the first line of its table's index text.
QByteArray expectedHead(const DbSchema& schema, const QString& name)
{
    for (const DbTableDef& table : schema.tables) {
        if (name == table.tableFileName())
            return kTableHead;
        if (name == table.indexFileName())
            return table.indexFileText().section(u'\n', 0, 0).toUtf8() + '\n';
    }
    return QByteArray();
}

BackupResult invalid(const QString& message)
{
    return {.outcome = BackupOutcome::InvalidDatabase, .message = message};
}

// A table file larger or smaller in the archive than its own header says is no sound copy; a
// member declaring far more would fill the disk before the check after the extraction.
QString sizeMismatchText(const QString& name, qint64 declared, qint64 stated)
{
    return name + QStringLiteral(" ist keine vollständige Datei der Datenbank: in der Sicherungsdatei ist sie %1 Bytes "
                                 "groß, ihr Dateikopf nennt %2 Bytes.")
                      .arg(declared)
                      .arg(stated);
}

} // namespace

TArchiveCheck CheckBackupArchive(TZipEngine& engine, const TZipEvents& events, const QString& archive,
                                 const DbSchema& schema)
{
    const auto failed = [&events] {
        return TArchiveCheck{events.message().value_or(BackupResult{BackupOutcome::Cancelled}), 0};
    };
    const QStringList files = TDBFiles().Items;
    const std::optional<qint64> size = engine.extractedSize(archive, files);
    if (!size)
        return failed();
    for (const QString& name : files) {
        const QByteArray expected = expectedHead(schema, name);
        const bool table = expected.startsWith(kTableHead);
        const std::optional<QByteArray> head =
            engine.memberHead(archive, name, table ? kDbHeaderSize : expected.size());
        if (!head)
            return failed();
        const bool fits = table ? head->size() == kDbHeaderSize && head->startsWith(expected) : *head == expected;
        if (!fits)
            return {invalid(name + QStringLiteral(" ist keine Datei der Datenbank.")), 0};
        if (!table)
            continue;
        // Without a size of its own the member's could be anything: it is not inflated to find out.
        const std::optional<qint64> stated = DbFileSizeInHeader(*head);
        if (!stated)
            return {invalid(name + QStringLiteral(" ist keine vollständige Datei der Datenbank: ihr Dateikopf "
                                                  "nennt keine gültige Seitenzahl.")),
                    0};
        const std::optional<qint64> declared = engine.extractedSize(archive, {name});
        if (!declared)
            return failed();
        if (*stated != *declared)
            return {invalid(sizeMismatchText(name, *declared, *stated)), 0};
    }
    return {std::nullopt, *size};
}
