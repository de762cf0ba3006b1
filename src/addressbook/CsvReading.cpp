/*
 * Turns an import file into recipient records and the preview's notes on them. LoadCsvFile checks
 * the size against CsvFileSizeLimit, reads and decodes the file whole, and cuts it into CsvLines.
 * ReadImportRecords then maps each data line's fields into a TRecipientMailData, optionally
 * recording the file line of each record. QuoteNotes takes those file lines to name the records
 * that each quote note concerns. The anonymous helpers only build the German texts shown to the
 * user.
 */
#include "addressbook/CsvReading.h"

#include "addressbook/CsvReadingFields.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <unistd.h>

using namespace CsvFields;

namespace {

// Recipient fields are single-line: each line break of a quoted value becomes one blank.
QString singleLine(const QString& value)
{
    // Fast path: a value without CR or LF comes back as it is, with no copy made.
    if (std::none_of(value.cbegin(), value.cend(), isLineBreak))
        return value;
    QString text = value;
    // CR LF must go before the lone CR and LF, so that "a\r\nb" gives "a b" with one blank rather
    // than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

bool acceptableEmail(const QString& address)
{
    // An address too long for the field is refused rather than cut; the caller has already trimmed
    // it.
    if (address.size() > TRecipientMailData::capacity(RecipientField::Email))
        return false;
    for (const QChar c : address) {
        // Codes below 32 and DEL (127) refuse the address, e.g. a tab inside it; a leading or
        // trailing tab was already trimmed away.
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

// "Zeile 7", "Zeilen 3 bis 9".
QString linesText(int first, int last)
{
    // A span of one line (last equal to first, e.g. 7 and 7) is named in the singular.
    if (last <= first)
        return QStringLiteral("Zeile %1").arg(first);
    return QStringLiteral("Zeilen %1 bis %2").arg(first).arg(last);
}

// "wäre Zeile 3 ein eigener Datensatz", "wären die Zeilen 3, 4 eigene Datensätze".
QString ownRecordsText(const QList<int>& lines)
{
    // The list is non-empty for RecordLines notes; one line takes the singular, more are joined
    // with ", ".
    if (lines.size() == 1)
        return QStringLiteral("wäre Zeile %1 ein eigener Datensatz").arg(lines.first());
    QStringList numbers;
    for (const int line : lines)
        numbers.append(QString::number(line));
    return QStringLiteral("wären die Zeilen %1 eigene Datensätze").arg(numbers.join(QStringLiteral(", ")));
}

QString noteText(const CsvQuoteNote& note)
{
    const QString check = QStringLiteral("Bitte prüfen Sie die Anführungszeichen in Zeile %1: ").arg(note.quoteLine);
    // Plural wording when the note spans more than one line, e.g. "die Zeilen 3 bis 5 wurden
    // jeweils für sich gelesen".
    const QString eachAlone =
        QStringLiteral("die ") + linesText(note.line, note.lastLine) +
        (note.lastLine > note.line ? QStringLiteral(" wurden jeweils") : QStringLiteral(" wurde")) +
        QStringLiteral(" für sich gelesen");
    switch (note.outcome) {
    case QuoteOutcome::Joined:
        return QStringLiteral("Ein Wert in Anführungszeichen reicht über mehrere Zeilen; sie wurden als ein Wert "
                              "gelesen.");
    case QuoteOutcome::RecordLines:
        return check + QStringLiteral("Der Wert in Anführungszeichen reicht bis Zeile %1 und wurde als ein Wert "
                                      "gelesen, doch für sich gelesen %2. Ist das Anführungszeichen "
                                      "versehentlich gesetzt, brechen Sie ab und berichtigen Sie die Datei.")
                           .arg(note.closingLine)
                           .arg(ownRecordsText(note.ownRecords));
    case QuoteOutcome::NotClosed:
        // closingLine above 0 means the quote did close, but beyond kMaxRecordChars; the limit is
        // written with German grouping, as 65.536.
        return check + QStringLiteral("Das Anführungszeichen am Anfang des Wertes wird ") +
               (note.closingLine > 0 ? QStringLiteral("erst in Zeile %1 nach mehr als %2 Zeichen geschlossen")
                                           .arg(note.closingLine)
                                           .arg(QLocale(QLocale::German).toString(kMaxRecordChars))
                                     : QStringLiteral("nicht geschlossen")) +
               QStringLiteral("; es bleibt im Wert, und ") + eachAlone + u'.';
    case QuoteOutcome::TooManyFields:
        return check +
               QStringLiteral("Das Anführungszeichen am Anfang des Wertes wird erst in Zeile %1 geschlossen; als ein "
                              "Datensatz gelesen, hätte er mehr Felder als die Titelzeile, und ")
                   .arg(note.closingLine) +
               eachAlone + QStringLiteral("; ein Anführungszeichen, das kein Feld schließt, bleibt im Wert.");
    case QuoteOutcome::TextAfterQuote:
        return check + QStringLiteral("Das Anführungszeichen am Anfang des Wertes wird ") +
               (note.closingLine != note.quoteLine ? QStringLiteral("in Zeile %1 ").arg(note.closingLine) : QString()) +
               QStringLiteral("geschlossen, und bis zum nächsten „;“ folgt noch Text. Die beiden "
                              "Anführungszeichen wurden entfernt und der Text an den Wert angehängt.");
    case QuoteOutcome::SwallowedSeparators:
        return check + QStringLiteral("Der Datensatz hat weniger Felder als die Titelzeile, und sein Wert in "
                                      "Anführungszeichen enthält „;“: Die Anführungszeichen haben vielleicht "
                                      "mehrere Felder zu einem zusammengefasst, sodass die folgenden Werte in "
                                      "falschen Spalten stehen.");
    case QuoteOutcome::StrayQuote:
        return check + QStringLiteral("Der Datensatz hat weniger Felder als die Titelzeile, und ein "
                                      "Anführungszeichen in ihm schließt kein Feld; es bleibt im Wert.");
    }
    // Reached only for a value outside the enumerators; it gives an empty text.
    return {};
}

// "Spalte „Notiz“", or "Spalte 8" beyond the titles or for an empty one.
QString columnText(const QStringList& titles, int column)
{
    // A column beyond the titles, or one whose title is blank, is named by its number counted from
    // 1, so column 7 gives "Spalte 8".
    if (column < titles.size() && HasVisibleChar(titles.at(column)))
        return QStringLiteral("Spalte „%1“").arg(titles.at(column).simplified());
    return QStringLiteral("Spalte %1").arg(column + 1);
}

// "812 Bytes", "1,5 MB" (1 MB = 1024 * 1024 bytes).
QString sizeText(qint64 bytes)
{
    // Below 1 MiB the whole byte count is shown; 1572864 bytes gives 1.5, shown as "1,5 MB".
    constexpr qint64 kMegabyte = 1024 * 1024;
    const QLocale german(QLocale::German);
    if (bytes < kMegabyte)
        return german.toString(bytes) + QStringLiteral(" Bytes");
    return german.toString(double(bytes) / kMegabyte, 'f', 1) + QStringLiteral(" MB");
}

// Why a file cannot be opened, in the user's words.
QString openFailure(const QString& fileName)
{
    // Checked in this order: missing, directory, unreadable; anything else gets the general
    // reason.
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("Die Datei ist nicht vorhanden.");
    if (info.isDir())
        return QStringLiteral("Das ist ein Ordner.");
    if (!info.isReadable())
        return QStringLiteral("Es fehlt die Berechtigung, sie zu lesen.");
    return QStringLiteral("Sie ist gesperrt oder nicht lesbar.");
}

// The largest file read on any machine: line numbers and positions stay far within int.
constexpr qint64 kMaxCsvFileBytes = qint64(1) << 30;
// The whole import (the text, its records, the preview) takes about 9 times a file's size; at
// the limit that is less than a third of the machine's memory.
constexpr qint64 kImportMemoryFactor = 32;

} // namespace

// Builds the preview text and the tinted record indexes from the quote notes, using recordLines
// (ascending file lines, one per record read) to map a note's lines to record numbers.
ImportNotes QuoteNotes(const CsvLines& lines, const QList<int>& recordLines)
{
    const QList<CsvQuoteNote>& notes = lines.quoteNotes();
    ImportNotes result;
    // Without notes, both the text and the indexes stay empty.
    if (notes.isEmpty())
        return result;
    QStringList titles;
    // The title line supplies the column names for columnText.
    SplitCsvLine(lines.text(0), titles);
    QStringList doubts;
    QStringList joined;
    for (const CsvQuoteNote& note : notes) {
        // recordLines is in file order: the records that start on the note's lines.
        const auto first = std::lower_bound(recordLines.cbegin(), recordLines.cend(), note.line);
        auto end = first;
        for (; end != recordLines.cend() && *end <= note.lastLine; ++end)
            result.records.append(end - recordLines.cbegin());
        const QString span = linesText(note.line, note.lastLine);
        // When no record starts on the note's line (the line was rejected, blank or the title),
        // the text falls back to the title line or to "kein Datensatz".
        QString where;
        // Lines read each for itself are as many records.
        if (end - first > 1 && *first == note.line)
            where = QStringLiteral("Datensätze %1 bis %2 (%3)")
                        .arg(first - recordLines.cbegin() + 1)
                        .arg(end - recordLines.cbegin())
                        .arg(span);
        else if (first != recordLines.cend() && *first == note.line)
            where = QStringLiteral("Datensatz %1 (%2)").arg(first - recordLines.cbegin() + 1).arg(span);
        else if (note.line == lines.number(0))
            where = QStringLiteral("Titelzeile (%1)").arg(span);
        else
            where = span + QStringLiteral(" (kein Datensatz)");
        // Doubts and joined notes are gathered apart, so every doubt is listed before every
        // ordinary note.
        const QString shown =
            where + QStringLiteral(", ") + columnText(titles, note.column) + QStringLiteral(": ") + noteText(note);
        (note.outcome == QuoteOutcome::Joined ? joined : doubts).append(shown);
    }
    // Several notes can name the same record; sorting and removing duplicates leaves each index
    // once, in ascending order.
    std::sort(result.records.begin(), result.records.end());
    result.records.erase(std::unique(result.records.begin(), result.records.end()), result.records.end());
    // Notes are separated by CR LF.
    result.text = QStringLiteral("Bitte prüfen Sie die markierten Datensätze, bevor Sie importieren:\r\n") +
                  (doubts + joined).join(QStringLiteral("\r\n"));
    return result;
}

qint64 CsvFileSizeLimit()
{
    // Physical memory comes from sysconf; a failing or non-positive answer gives the fixed
    // fallback of 128 MiB (2^30 / 8).
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxCsvFileBytes / 8;
    // Example: 16 GiB of memory divided by 32 gives 512 MiB, below the 1 GiB cap.
    return std::min(kMaxCsvFileBytes, qint64(pages) * pageSize / kImportMemoryFactor);
}

CsvLines LoadCsvFile(const QString& fileName, qint64 sizeLimit)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    // The size is checked before opening, so nothing of an oversized file is read; a missing file
    // has size 0 and fails at open instead, with its reason.
    const qint64 size = QFileInfo(fileName).size();
    if (size > sizeLimit)
        throw CsvFileError(QStringLiteral("Die Datei %1 ist %2 groß; importiert werden Dateien bis %3.")
                               .arg(shown, sizeText(size), sizeText(sizeLimit))
                               .toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvFileError(QStringLiteral("Die Datei %1 kann nicht geöffnet werden. %2")
                               .arg(shown, openFailure(fileName))
                               .toStdString());
    QByteArray bytes = file.readAll();
    // readAll can return partial data on failure, so the device's error state decides.
    if (file.error() != QFileDevice::NoError)
        throw CsvFileError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(shown).toStdString());
    file.close();
    TextCodec::DecodedText decoded = TextCodec::decodeFileTextChecked(bytes);
    bytes = QByteArray(); // freed before the lines are cut
    CsvLines lines(decoded.text);
    // The decoder's findings travel with the lines for the caller to report.
    lines.droppedLastByte = decoded.droppedLastByte;
    lines.invalidUtf16 = decoded.invalidUtf16;
    return lines;
}

bool IsCsvFileName(const QString& fileName)
{
    // Only the file name part is checked, so a directory called ".csv" somewhere in the path does
    // not count.
    return QFileInfo(fileName).fileName().endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

QString UnquotedCsvValue(QStringView text)
{
    // text is expected to start with the opening quote at index 0; "\"a\"\"b\"c" gives a"bc.
    const qsizetype close = closingQuote(text, 0, text.size());
    if (close < 0)
        return text.toString(); // a quote that closes nothing is the value's own
    QString value;
    value.reserve(text.size());
    for (qsizetype at = 1; at < close; ++at) {
        value.append(text.at(at));
        if (text.at(at) == kQuote)
            ++at; // before the closing quote, a quote stands in a pair for one
    }
    value.append(text.mid(close + 1)); // text behind the closing quote, as written
    return value;
}

int SplitCsvLine(QStringView line, QStringList& fields)
{
    fields.clear();
    // The column index from forEachField is not needed here; the result is always 0.
    forEachField(line, [&](int, qsizetype start, qsizetype end) { fields.append(value(line, start, end)); });
    return 0;
}

bool HasVisibleChar(const QString& text)
{
    for (const QChar c : text) {
        // Space and control codes are not visible; any code of 33 or above counts, non-ASCII
        // characters included.
        if (c.unicode() >= 33)
            return true;
    }
    return false;
}

FieldMapping UnmappedFields()
{
    FieldMapping mapping;
    // Every field starts unmapped, so ReadImportRecords reads empty values for it.
    mapping.fill(-1);
    return mapping;
}

CsvReadResult ReadImportRecords(const CsvLines& lines, TFDBData& records, const FieldMapping& mapping,
                                CsvReadProgress* progress, QList<int>& rejectedLines, QList<int>* recordLines)
{
    try {
        // A title line alone, or an empty text, has no data line to read.
        if (lines.size() < 2)
            return CsvReadResult::NoRecords;
        if (progress)
            progress->begin(static_cast<int>(lines.size()) - 1);
        // At most one record per line: the array grows once, not by doubling copies.
        records.reserve(records.size() + lines.size() - 1);
        bool anyRecord = false;
        QStringList fields;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QStringView text = lines.text(index);
            // Empty lines are skipped without a progress call.
            if (text.isEmpty())
                continue;
            SplitCsvLine(text, fields);
            // A line whose fields are all blank makes neither a record nor a rejection.
            const bool visible = std::any_of(fields.cbegin(), fields.cend(), HasVisibleChar);
            if (visible) {
                auto value = [&](int field) {
                    // A mapped column beyond a short line's fields reads as empty.
                    const int column = mapping[static_cast<size_t>(field)];
                    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
                };
                // Only the address is trimmed; the other fields keep their blanks and just lose
                // their line breaks.
                const QString email = value(static_cast<int>(RecipientField::Email)).trimmed();
                if (acceptableEmail(email)) {
                    TRecipientMailData record;
                    record.Send = true;
                    record.Selected = true;
                    for (int field = 0; field < kRecipientFieldCount; ++field) {
                        const QString text =
                            field == static_cast<int>(RecipientField::Email) ? email : singleLine(value(field));
                        // Only an empty salutation gets the default; one made of blanks stays as
                        // it is.
                        record.setText(field, text.isEmpty() && field == static_cast<int>(RecipientField::BFormel)
                                                  ? kDefaultSalutation
                                                  : text);
                    }
                    records.append(std::move(record));
                    if (recordLines)
                        recordLines->append(lines.number(index));
                    anyRecord = true;
                } else {
                    // The line's file number is reported, not its index in lines.
                    rejectedLines.append(lines.number(index));
                }
            }
            if (progress)
                progress->lineDone(lines.number(index));
        }
        // When every data line was blank or rejected, the result is NoRecords.
        return anyRecord ? CsvReadResult::Records : CsvReadResult::NoRecords;
    } catch (const std::exception&) {
        // Any std::exception thrown during the read ends it as Failed; records already appended
        // remain in records.
        return CsvReadResult::Failed;
    }
}
