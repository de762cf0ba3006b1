#include "backup/RestoreRecord.h"

#include "platform/AppPaths.h"
#include "platform/FileSystems.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

namespace {

const QByteArray kStep = "step";
const QByteArray kDatabase = "database";
const QByteArray kKeptAside = "keptAside";
const QByteArray kPrevious = "previous";
const QByteArray kMoving = "moving-aside";
const QByteArray kComplete = "complete";
const QByteArray kReplacing = "replacing";
// Records written before the line existed always had a database folder to move aside.
const QByteArray kNoDatabase = "none";
// A record holds two paths: far more than any real folder's fit, a larger file is no record.
constexpr qint64 kMaxRecordBytes = 16 * 1024;

QByteArray stepName(TRestoreRecord::Step step)
{
    switch (step) {
    case TRestoreRecord::Step::MovingAside:
        break;
    case TRestoreRecord::Step::Complete:
        return kComplete;
    case TRestoreRecord::Step::Replacing:
        return kReplacing;
    }
    return kMoving;
}

// Paths may hold any character but "/" and NUL, so each value is percent-encoded on its line.
QByteArray line(const QByteArray& key, const QByteArray& value)
{
    return key + '=' + value + '\n';
}

QByteArray encoded(const QString& path)
{
    return QUrl::toPercentEncoding(path);
}

// The path a value names; nothing when its bytes are no UTF-8 text or hold a NUL.
std::optional<QString> decoded(const QByteArray& value)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(value);
    const QString path = QString::fromUtf8(bytes);
    if (path.toUtf8() != bytes || path.contains(QChar(u'\0')))
        return std::nullopt;
    return path;
}

// The lines of a record read whole: each ends in a line break and holds a known key once. The
// optional line comes before the paths, so a record cut short always lacks a line it needs.
std::optional<QMap<QByteArray, QByteArray>> wholeLines(const QByteArray& text)
{
    if (!text.endsWith('\n'))
        return std::nullopt;
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& entry : text.chopped(1).split('\n')) {
        const qsizetype equals = entry.indexOf('=');
        const QByteArray key = entry.left(equals);
        if (equals <= 0 || values.contains(key) || !QList{kStep, kDatabase, kKeptAside, kPrevious}.contains(key))
            return std::nullopt;
        values.insert(key, entry.mid(equals + 1));
    }
    if (!values.contains(kStep) || !values.contains(kDatabase) || !values.contains(kKeptAside) ||
        values.value(kPrevious, kNoDatabase) != kNoDatabase)
        return std::nullopt;
    return values;
}

std::optional<TRestoreRecord> parsed(const QByteArray& text)
{
    const std::optional<QMap<QByteArray, QByteArray>> values = wholeLines(text);
    if (!values)
        return std::nullopt;
    const std::optional<QString> database = decoded(values->value(kDatabase));
    const std::optional<QString> keptAside = decoded(values->value(kKeptAside));
    if (!database || !keptAside || !IsFileSystemPath(*database) ||
        (!keptAside->isEmpty() && !IsFileSystemPath(*keptAside)))
        return std::nullopt;
    for (const TRestoreRecord::Step known :
         {TRestoreRecord::Step::MovingAside, TRestoreRecord::Step::Complete, TRestoreRecord::Step::Replacing}) {
        if (values->value(kStep) == stepName(known))
            return TRestoreRecord{known, *database, *keptAside, !values->contains(kPrevious)};
    }
    return std::nullopt;
}

// Why the record could not be written, the system's words after the German reason.
QString writeProblem(const QString& path, const QString& systemMessage)
{
    const QFileInfo target(path);
    QString reason;
    if (target.isDir())
        reason = QStringLiteral("An seiner Stelle liegt ein Verzeichnis gleichen Namens.");
    else if (const qint64 free = FreeSpaceOf(target.absolutePath()); free >= 0 && free < kMaxRecordBytes)
        reason = QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    else
        reason = QStringLiteral("Die Datei konnte nicht geschrieben werden.");
    return systemMessage.isEmpty() ? reason : reason + QStringLiteral(" (") + systemMessage + u')';
}

} // namespace

namespace RestoreRecord {

TRecordWritten write(const TRestoreRecord& record)
{
    const QString path = AppPaths::restoreRecordFile();
    const QByteArray text =
        line(kStep, stepName(record.step)) + (record.hadDatabase ? QByteArray() : line(kPrevious, kNoDatabase)) +
        line(kDatabase, encoded(record.databaseFolder)) + line(kKeptAside, encoded(record.keptAside));
    if (text.size() > kMaxRecordBytes)
        return {QStringLiteral("Der Pfad des Datenbankverzeichnisses ist zu lang.")};
    StagedFile staged(path);
    if (!staged.create())
        return {writeProblem(path, staged.error())};
    QFile file(staged.path());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return {writeProblem(path, file.errorString())};
    file.close();
    if (!staged.commit())
        return {writeProblem(path, staged.error())};
    if (!SyncToDisk(AppPaths::workFolder()))
        return {writeProblem(path, QString())};
    return {};
}

std::optional<TRestoreRecord> read()
{
    // Only a file the program wrote: a link, a pipe or a device is never opened.
    const QFileInfo info(AppPaths::restoreRecordFile());
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxRecordBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(kMaxRecordBytes + 1);
    if (text.size() > kMaxRecordBytes)
        return std::nullopt;
    return parsed(text);
}

bool present()
{
    const QFileInfo info(AppPaths::restoreRecordFile());
    return info.isSymLink() || (info.exists() && !info.isDir());
}

bool remove()
{
    const QString path = AppPaths::restoreRecordFile();
    if (!present())
        return true;
    return QFile::remove(path) && SyncToDisk(AppPaths::workFolder());
}

void removeLeftovers()
{
    for (const QString& leftover : StagedFile::leftovers(AppPaths::restoreRecordFile()))
        QFile::remove(leftover);
}

} // namespace RestoreRecord
