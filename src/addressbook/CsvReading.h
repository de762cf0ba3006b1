#pragma once

#include "core/Records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

// The CSV import files: ";"-separated text, fields optionally in double quotes, line 1 the column
// titles, every further record one recipient. A record is read as RFC 4180 reads it: a field that
// begins with a quote runs up to its closing quote, the first quote not paired with another,
// over line breaks; two quotes inside it stand for one; text between the closing quote and the
// next ";" is appended to the value as written. A quote anywhere else is text. So a well-formed
// spreadsheet export gives the records every CSV reader gives for it.
// Pure code without windows; safe on any thread.

// What the preview tells about a record around its quotes. Joined is an ordinary note; all the
// others are doubts, told first: a stray quote may have joined or split the file's records.
enum class QuoteOutcome {
    Joined,              // a quoted value closes on a later line: its lines are one value
    RecordLines,         // Joined, but lines of the value, each read on its own, have the title's
                         // fields (the closing line exactly as many), one of them visible
    NotClosed,           // no quote closes the value within kMaxRecordChars: the line is read on its own
    TooManyFields,       // taken as one, the record would have more fields than the title: its lines are
                         // read one by one
    TextAfterQuote,      // the quote closes and text follows it up to the field's end
    SwallowedSeparators, // fewer fields than the title, and a quoted value holds ";"
    StrayQuote,          // fewer fields than the title, and a quote closes no field
};

// A note on the record that starts on line (the file line, from 1). quoteLine and column are the
// quote concerned: its line and the column it stands in (from 0). closingLine is the line the
// quote closes on (0 when it does not within the bound). lastLine is the last line concerned:
// the record's own, or for lines read one by one, the closing line. For RecordLines, ownRecords
// are the lines of the value that, each read on its own, have the title's number of fields.
struct CsvQuoteNote {
    int line = 0;
    QuoteOutcome outcome = QuoteOutcome::Joined;
    int quoteLine = 0;
    int column = 0;
    int closingLine = 0;
    int lastLine = 0;
    QList<int> ownRecords;
};

// A record's lines are read one by one only where no spreadsheet export can have written them:
// its quote does not close within kMaxRecordChars characters of the record's start, or the
// record, taken as one, has more fields than the title line.
inline constexpr qsizetype kMaxRecordChars = 64 * 1024;

// The records of an import file, cut from one decoded text that they keep. A record ends at CR
// LF, CR or LF outside a quoted value (see above). number is the file line the record starts on,
// counted from 1. A first line "sep=X" declares the separator and is no record of the file; so is
// "sep=" (a spreadsheet dropped its ";" as an empty cell), and blanks behind either are ignored.
class CsvLines {
public:
    CsvLines() = default;
    explicit CsvLines(const QString& text);

    qsizetype size() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QStringView text(qsizetype index) const;
    int number(qsizetype index) const { return m_lines.at(index).number; }
    // The notes on records around their quotes, in file order.
    const QList<CsvQuoteNote>& quoteNotes() const { return m_notes; }
    // The character of a first line "sep=X" (any letter case; ";" for "sep="), null without one.
    QChar declaredSeparator() const { return m_declaredSeparator; }
    // True when the text holds a NUL character: a binary file (or UTF-16 without a byte order
    // mark), not an import file.
    bool holdsNul() const;

    // Set by LoadCsvFile for a UTF-16 file: of an odd number of bytes, whose last byte was not
    // read; holding an unpaired surrogate, which no text holds.
    bool droppedLastByte = false;
    bool invalidUtf16 = false;

private:
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
        int number = 0;
    };

    QString m_text;
    QList<Line> m_lines;
    QList<CsvQuoteNote> m_notes;
    QChar m_declaredSeparator;
};

// What the preview tells about the notes of lines.quoteNotes(): a text naming every note, doubts
// first, each with its record (its number in the preview, or the title line), its lines, its
// column and what happened; and the indexes of the records concerned, to be tinted. recordLines
// holds the file line of each record read (ReadImportRecords). Both are empty without notes.
struct ImportNotes {
    QString text;
    QList<qsizetype> records;
};
ImportNotes QuoteNotes(const CsvLines& lines, const QList<int>& recordLines);
// Lists of line numbers in boxes show at most this many.
inline constexpr int kMaxListedLines = 20;

// The separator a file seems to use instead of ";", null when it is ";"-separated: the one
// declared by "sep=X", else the tab or the comma of a title line that ";" cuts into a single
// column, when the data lines hold it as often as the title line does.
QChar ForeignSeparator(const CsvLines& lines);

// More columns in the title line than this are not an import file.
inline constexpr int kMaxCsvColumns = 255;

// The largest import file read on this machine: a thirty-second of its memory, at most 1 GiB.
// Loading a file takes about three times its size, the whole import (its records and the
// preview) about nine times (bench/bench_csv_import.cpp measures both).
qint64 CsvFileSizeLimit();

// What LoadCsvFile throws: a German text for the user, naming the file and the reason.
class CsvFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a file whole, decoded as TextCodec reads text files, and cuts it into lines. Throws
// CsvFileError when the file cannot be read, or when it is larger than sizeLimit (then before
// anything is read).
CsvLines LoadCsvFile(const QString& fileName, qint64 sizeLimit = CsvFileSizeLimit());

// True when the name's extension is ".csv" in any letter case.
bool IsCsvFileName(const QString& fileName);

// Clears fields and adds the fields of line in order; an empty line has none, and a ";" at the
// end gives a last, empty field. Always returns 0.
int SplitCsvLine(QStringView line, QStringList& fields);

// The value of a field's text that begins with a quote: the text between it and the closing
// quote, pairs replaced by one quote, then the text behind the closing quote as written ("Nord"
// Baumschule gives Nord Baumschule); without a closing quote, the text unchanged.
QString UnquotedCsvValue(QStringView text);

// True when text holds a character of code 33 or above.
bool HasVisibleChar(const QString& text);

// Field number (TEmpfaengerFelder order) to column index, -1 for an unmapped field.
using FieldMapping = std::array<int, kRecipientFieldCount>;
FieldMapping UnmappedFields();

inline const QString kDefaultSalutation = QStringLiteral("Sehr geehrte(r)");

// What the record read reports along the way; called once per line that is not empty.
class CsvReadProgress {
public:
    virtual ~CsvReadProgress() = default;
    virtual void begin(int maximum) = 0;
    virtual void lineDone(int lineNumber) = 0;
};

enum class CsvReadResult { Records = 0, Failed = 1, NoRecords = 2 };

// Appends one record per data line (all lines after the first) that holds a visible character
// in any field: its mapped values with each line break made one blank and cut to the fields'
// capacities, an empty salutation replaced by the default, Send and Selected true. An e-mail
// address is trimmed and never cut: a line whose trimmed address is longer than the field or
// holds a control character makes no record, and its number is added to rejectedLines. Records
// appended before a failure stay in records. recordLines, when given, gets the file line of each
// record appended.
CsvReadResult ReadImportRecords(const CsvLines& lines, TFDBData& records, const FieldMapping& mapping,
                                CsvReadProgress* progress, QList<int>& rejectedLines,
                                QList<int>* recordLines = nullptr);
