#include "addressbook/CsvReading.h"
#include "addressbook/CsvReadingFields.h"

#include <algorithm>
#include <optional>

using namespace CsvFields;

namespace {

// One physical line of the text: [start, end) without its line break.
struct TextLine {
    qsizetype start;
    qsizetype end;
};

QList<TextLine> physicalLines(const QString& text)
{
    QList<TextLine> lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype at = 0; at < size; ++at) {
        if (!isLineBreak(text.at(at)))
            continue;
        lines.append({start, at});
        if (text.at(at) == u'\r' && at + 1 < size && text.at(at + 1) == u'\n')
            ++at; // CR LF is one line break
        start = at + 1;
    }
    if (start < size)
        lines.append({start, size});
    return lines;
}

// The record that starts on a physical line: the index of its last physical line, and a note on
// it (for NotClosed and TooManyFields, the record is then its first line alone).
struct RecordEnd {
    int last;
    std::optional<CsvQuoteNote> note;
};

// What the fields of a record showed about its quotes: the first quote of each kind, as the
// line (index) and column it stands in.
struct QuoteSeen {
    int line = -1;
    int column = 0;
    int closingLine = 0;
    bool seen() const { return line >= 0; }
};

// Cuts records out of a text. Each search for a closing quote over lines ends at the first lone
// quote, which no later search passes again, and the lines of a value over lines are read once
// more for their fields: cutting a text stays linear however far it looks.
class RecordCutter {
public:
    explicit RecordCutter(const QString& text) : m_text(text), m_lines(physicalLines(text)) {}

    int physicalCount() const { return static_cast<int>(m_lines.size()); }
    qsizetype start(int line) const { return m_lines.at(line).start; }
    qsizetype end(int line) const { return m_lines.at(line).end; }
    QStringView lineText(int line) const { return QStringView(m_text).mid(start(line), end(line) - start(line)); }

    // The title line's number of fields.
    void setTitle(int columns) { m_titleColumns = columns; }

    RecordEnd recordEnd(int first)
    {
        const qsizetype recordStart = start(first);
        QuoteSeen spanning, textAfter, swallowing, stray;
        QList<int> ownRecords; // physical lines
        int line = first;
        qsizetype at = recordStart;
        int fields = 0;
        while (true) {
            // at is the start of a field on the physical line `line`.
            const int column = fields++;
            if (at < end(line) && m_text.at(at) == kQuote) {
                const qsizetype close = closingQuote(m_text, at, m_text.size());
                if (close < 0)
                    return alone(first, QuoteOutcome::NotClosed, {line, column, 0});
                const int opening = line;
                while (end(line) < close)
                    ++line;
                if (close - recordStart >= kMaxRecordChars)
                    return alone(first, QuoteOutcome::NotClosed, {opening, column, line + 1});
                if (line != opening && !spanning.seen())
                    spanning = {opening, column, line + 1};
                for (int inner = opening + 1; inner <= line; ++inner) {
                    if (isOwnRecord(inner, close))
                        ownRecords.append(inner + 1);
                }
                if (!swallowing.seen() && QStringView(m_text).mid(at, close - at).contains(kSeparator))
                    swallowing = {opening, column, line + 1};
                at = close + 1;
                const qsizetype textStart = at;
                bool visible = false;
                for (; at < end(line) && m_text.at(at) != kSeparator; ++at) {
                    if (m_text.at(at).unicode() > 32)
                        visible = true;
                }
                if (visible && !textAfter.seen())
                    textAfter = {opening, column, line + 1};
                if (!stray.seen() && QStringView(m_text).mid(textStart, at - textStart).contains(kQuote))
                    stray = {line, column, 0};
            } else {
                while (at < end(line) && m_text.at(at) != kSeparator) {
                    if (m_text.at(at) == kQuote && !stray.seen())
                        stray = {line, column, 0};
                    ++at;
                }
            }
            if (at >= end(line))
                break;
            ++at; // behind the separator
        }
        // A spreadsheet writes the title's number of fields: a quote whose lines, taken as one
        // value, leave more fields than that joined the lines of several records.
        if (line != first && m_titleColumns > 0 && fields > m_titleColumns)
            return alone(first, QuoteOutcome::TooManyFields, spanning);
        RecordEnd cut{line, {}};
        const bool fewerFields = m_titleColumns > 0 && fields < m_titleColumns;
        if (!ownRecords.isEmpty()) {
            cut.note = note(first, line, QuoteOutcome::RecordLines, spanning);
            cut.note->ownRecords = std::move(ownRecords);
            return cut;
        }
        if (textAfter.seen())
            cut.note = note(first, line, QuoteOutcome::TextAfterQuote, textAfter);
        else if (fewerFields && swallowing.seen())
            cut.note = note(first, line, QuoteOutcome::SwallowedSeparators, swallowing);
        else if (fewerFields && stray.seen())
            cut.note = note(first, line, QuoteOutcome::StrayQuote, stray);
        else if (line != first)
            cut.note = note(first, line, QuoteOutcome::Joined, spanning);
        return cut;
    }

private:
    // A line within a quoted value that closes at close is a record of its own when the value
    // took separators of it and, read on its own, it has a visible field and the title's number
    // of fields: at least that many for a line within the value; exactly that many for the
    // closing line, whose count adds the record's fields behind the value to the value's own (a
    // note in the first column whose last line holds a ";" gives one more). So neither the line
    // "GmbH\";a@example.org;\"Notiz" between two values over lines, nor such a closing line, nor a
    // note's line of separators only is one.
    bool isOwnRecord(int line, qsizetype close) const
    {
        if (m_titleColumns < 2)
            return false;
        const bool closing = end(line) >= close;
        const qsizetype within = std::min(end(line), close) - start(line);
        if (!lineText(line).first(within).contains(kSeparator))
            return false;
        QStringList fields;
        SplitCsvLine(lineText(line), fields);
        const bool titleFields = closing ? fields.size() == m_titleColumns : fields.size() >= m_titleColumns;
        return titleFields && std::any_of(fields.cbegin(), fields.cend(), HasVisibleChar);
    }

    static CsvQuoteNote note(int first, int last, QuoteOutcome outcome, const QuoteSeen& quote)
    {
        CsvQuoteNote made;
        made.line = first + 1;
        made.outcome = outcome;
        made.quoteLine = quote.line + 1;
        made.column = quote.column;
        made.closingLine = quote.closingLine;
        made.lastLine = last + 1;
        return made;
    }

    // The record is its first line alone; the lines up to the quote's closing line are concerned.
    static RecordEnd alone(int first, QuoteOutcome outcome, const QuoteSeen& quote)
    {
        return {first, note(first, std::max(first, quote.closingLine - 1), outcome, quote)};
    }

    const QString& m_text;
    QList<TextLine> m_lines;
    int m_titleColumns = 0;
};

// "sep=X" in any letter case: X, else null. A spreadsheet that read the line as cells saves it
// again with its cells quoted or empty ones added ("sep=;;;;", "\"sep=\";;;", "\"sep=;\""), or
// drops the ";" as an empty last cell ("sep="): its first field is "sep=X" or "sep=", and every
// other field is empty. Blanks behind the line are ignored (a tab is a separator of its own).
QChar separatorDeclaration(QStringView line)
{
    while (line.endsWith(u' '))
        line.chop(1);
    QStringList fields;
    SplitCsvLine(line, fields);
    if (fields.isEmpty() ||
        std::any_of(fields.cbegin() + 1, fields.cend(), [](const QString& f) { return !f.isEmpty(); }))
        return {};
    const QString& first = fields.first();
    if (!first.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive))
        return {};
    if (first.size() == 5)
        return first.at(4);
    return first.size() == 4 ? kSeparator : QChar();
}

// True when most data lines, and at least one, hold separator as often as the title line does.
bool dataLinesAgree(const CsvLines& lines, QChar separator, qsizetype count)
{
    qsizetype agreeing = 0;
    qsizetype data = 0;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QStringView text = lines.text(index);
        if (text.isEmpty())
            continue;
        ++data;
        if (text.count(separator) == count)
            ++agreeing;
    }
    return data > 0 && 2 * agreeing >= data;
}

} // namespace

CsvLines::CsvLines(const QString& text) : m_text(text)
{
    RecordCutter cutter(m_text);
    int first = 0;
    if (cutter.physicalCount() > 0) {
        m_declaredSeparator = separatorDeclaration(cutter.lineText(0));
        if (!m_declaredSeparator.isNull())
            first = 1;
    }
    bool title = true;
    QStringList titles;
    while (first < cutter.physicalCount()) {
        const RecordEnd cut = cutter.recordEnd(first);
        const qsizetype start = cutter.start(first);
        m_lines.append({start, cutter.end(cut.last) - start, first + 1});
        if (cut.note)
            m_notes.append(*cut.note);
        if (title) {
            title = false;
            SplitCsvLine(this->text(0), titles);
            cutter.setTitle(static_cast<int>(titles.size()));
        }
        first = cut.last + 1;
    }
}

QStringView CsvLines::text(qsizetype index) const
{
    const Line& line = m_lines.at(index);
    return QStringView(m_text).mid(line.start, line.length);
}

bool CsvLines::holdsNul() const
{
    return m_text.contains(QChar(u'\0'));
}

QChar ForeignSeparator(const CsvLines& lines)
{
    const QChar declared = lines.declaredSeparator();
    if (!declared.isNull())
        return declared == kSeparator ? QChar() : declared;
    if (lines.isEmpty())
        return {};
    const QStringView title = lines.text(0);
    QStringList titles;
    SplitCsvLine(title, titles);
    if (titles.size() != 1)
        return {};
    // "E-Mail, privat" is one title: a file is tab- or comma-separated only when its data agree.
    const qsizetype tabs = title.count(u'\t');
    const qsizetype commas = title.count(u',');
    const QChar first = tabs >= commas ? QChar(u'\t') : QChar(u',');
    const QChar second = tabs >= commas ? QChar(u',') : QChar(u'\t');
    for (const QChar separator : {first, second}) {
        const qsizetype count = title.count(separator);
        if (count > 0 && dataLinesAgree(lines, separator, count))
            return separator;
    }
    return {};
}
