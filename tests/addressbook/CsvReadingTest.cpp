/*
 * Unit tests for the CSV import: splitting one line into fields, cutting a text into records that
 * may run over quoted line breaks, finding a foreign separator, loading files of several encodings
 * and sizes, turning lines into recipient records through a field mapping, and the German notes
 * that name doubted quotes. Helpers in the anonymous namespace render a CsvLines as one
 * "number:text|..." string, so a whole split is compared in a single expectation, with "!" marking
 * records whose quote note is anything but Joined. The records tests call ReadImportRecords first
 * and then pass the record line list it filled to QuoteNotes. The last test runs thousands of
 * random texts to check that splitting keeps every character and counts lines without gaps.
 */
#include "addressbook/CsvReading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace {

// Builds the path of a fixture under the test fixture folder; the name is read as Latin-1, so
// fixture names here are plain ASCII.
QString fixture(const char* name)
{
    return QStringLiteral(KUB_TEST_FIXTURES "/addressbook/") + QString::fromLatin1(name);
}

// The list is seeded with a stale entry, so every expectation also proves that SplitCsvLine
// empties the list before filling it; for example, the empty line must give an empty list, not the
// stale entry.
QStringList split(const QString& line)
{
    // A nonzero return fails the test here, but the fields are still returned so the caller's
    // comparison shows what was split.
    QStringList fields{QStringLiteral("left over")};
    EXPECT_EQ(SplitCsvLine(line, fields), 0);
    return fields;
}

// The lines of the records the notes doubt.
QList<int> brokenLines(const CsvLines& lines)
{
    // Every outcome other than Joined counts as a doubt, including RecordLines, NotClosed and
    // TooManyFields; the note's line is the first source line of its record.
    QList<int> broken;
    for (const CsvQuoteNote& note : lines.quoteNotes()) {
        // Joined only says that a quoted value ran over lines and was taken as one value, which is
        // no doubt.
        if (note.outcome != QuoteOutcome::Joined)
            broken.append(note.line);
    }
    return broken;
}

// The lines of the records read on their own around a quote.
QList<int> aloneLines(const CsvLines& lines)
{
    // Only these two outcomes mean that the record's lines were read one by one; the random test
    // relies on this, expecting such a record never to span lines.
    QList<int> alone;
    for (const CsvQuoteNote& note : lines.quoteNotes()) {
        if (note.outcome == QuoteOutcome::NotClosed || note.outcome == QuoteOutcome::TooManyFields)
            alone.append(note.line);
    }
    return alone;
}

// Lines as "number:text", joined by "|"; "!" after the number marks a doubted record, and a NUL
// shows as "\0".
QString shownLines(const CsvLines& lines)
{
    // Collected once, so each line below only needs a lookup by its line number.
    const QList<int> broken = brokenLines(lines);
    QStringList shown;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString text = lines.text(index).toString();
        // A NUL would end or garble the std::string shown on failure, so it is written as the two
        // characters backslash and zero.
        text.replace(QChar(u'\0'), QStringLiteral("\\0"));
        // The number is the source line where the record starts, so a record over two lines makes
        // the next one skip a number, as in "2:...|4:...".
        const int number = lines.number(index);
        shown.append(QString::number(number) + (broken.contains(number) ? QStringLiteral("!:") : QStringLiteral(":")) +
                     text);
    }
    return shown.join(u'|');
}

// Shorthand for the split tests: the text is cut into lines and rendered in one step.
QString linesOf(const QString& text)
{
    return shownLines(CsvLines(text));
}

// Records the progress calls of a read.
struct ProgressLog : CsvReadProgress {
    // maximum stays -1 until begin is called, so a test can tell a missing begin call from
    // begin(0).
    void begin(int max) override { maximum = max; }
    // Logs each line number reported, in order, so a test can see which lines were skipped.
    void lineDone(int lineNumber) override { lines.append(lineNumber); }
    int maximum = -1;
    QList<int> lines;
};

FieldMapping mapped(std::initializer_list<std::pair<RecipientField, int>> pairs)
{
    // Every field not named in pairs stays unmapped; a field named twice takes the last column
    // given.
    FieldMapping mapping = UnmappedFields();
    for (const auto& [field, column] : pairs)
        mapping[static_cast<size_t>(field)] = column;
    return mapping;
}

CsvLines linesFrom(const QString& text)
{
    // Reads the text as already decoded, without the file loading path that handles encodings and
    // limits.
    return CsvLines(text);
}

// Writes bytes as the file "Adressen.csv" in dir and loads it.
CsvLines loadBytes(const QTemporaryDir& dir, const QByteArray& bytes, qint64 sizeLimit = CsvFileSizeLimit())
{
    // Every call rewrites the same file; Truncate keeps a shorter case from carrying the tail of
    // an earlier, longer one.
    const QString path = dir.filePath(QStringLiteral("Adressen.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // The default limit is this machine's, so only the size test passes a smaller one.
    return LoadCsvFile(path, sizeLimit);
}

} // namespace

TEST(CsvSplitLine, FieldRules)
{
    // Each case is one record's text and the fields it must give. An empty line gives no field at
    // all, while a lone ";" gives two empty ones, so a trailing separator adds a field.
    const struct {
        const char16_t* line;
        QStringList fields;
    } cases[] = {
        {u"", {}},
        {u";", {QString(), QString()}},
        {u"a;b;", {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {u" a ; b", {QStringLiteral(" a "), QStringLiteral(" b")}},
        {u"\"x;y\";z", {QStringLiteral("x;y"), QStringLiteral("z")}},
        {u"\"say \"\"hi\"\"\";2", {QStringLiteral("say \"hi\""), QStringLiteral("2")}},
        {u"\"\";\"\"", {QString(), QString()}},
        // The first quote not paired with another closes a quoted field; text behind it up to the
        // next ";" is the value's too, as written. A quote in an unquoted field is text.
        {u"\"kept\" too;next", {QStringLiteral("kept too"), QStringLiteral("next")}},
        {u"\"kept\"", {QStringLiteral("kept")}},
        {u"\"kept\" ;\"too\"\t", {QStringLiteral("kept "), QStringLiteral("too\t")}},
        {u"a;\"b;\"c\";d", {QStringLiteral("a"), QStringLiteral("b;c\""), QStringLiteral("d")}},
        {u"\"b;c \"\"d\"\" e\";f", {QStringLiteral("b;c \"d\" e"), QStringLiteral("f")}},
        {u"\"Wei\u00df\"er;f", {QStringLiteral("Wei\u00dfer"), QStringLiteral("f")}},
        {u"a\"b;c\"", {QStringLiteral("a\"b"), QStringLiteral("c\"")}},
        // An opening quote without a closing one is text: the field runs up to the separator or
        // the end, in every position.
        {u"\"open;next", {QStringLiteral("\"open"), QStringLiteral("next")}},
        {u"first;\"open end", {QStringLiteral("first"), QStringLiteral("\"open end")}},
        {u"a;\"b\"\"c;d", {QStringLiteral("a"), QStringLiteral("\"b\"\"c"), QStringLiteral("d")}},
        {u";\";;", {QString(), QStringLiteral("\""), QString(), QString()}},
        {u"\"", {QStringLiteral("\"")}},
        {u"\"two\nlines\";x", {QStringLiteral("two\nlines"), QStringLiteral("x")}},
        {u"Müller;Straße", {QStringLiteral("Müller"), QStringLiteral("Straße")}},
    };
    // Each case compares the whole field list, so a missing, extra or reordered field all fail.
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(split(line), c.fields) << line.toStdString();
    }
}

TEST(CsvSplitText, LineEndsAndQuotedBreaks)
{
    const struct {
        const char16_t* text;
        const char16_t* lines;
    } cases[] = {
        {u"", u""},
        {u"a\r\nb\rc\nd", u"1:a|2:b|3:c|4:d"},
        {u"a\n\nb\n", u"1:a|2:|3:b"},
        {u"a\n\r\n", u"1:a|2:"},
        // A quoted value across line breaks is one record that starts on its first line.
        {u"h;v;w\n1;\"x\r\ny\";2\n3", u"1:h;v;w|2:1;\"x\r\ny\";2|4:3"},
        {u"h\n\"a\rb\rc\"\nz", u"1:h|2:\"a\rb\rc\"|5:z"},
        {u"h;v\n\"a\nb\";\"c\nd\"\nz", u"1:h;v|2:\"a\nb\";\"c\nd\"|5:z"},
        // A line within a value whose separators the value took, and that has the title's fields
        // on its own, may be a record of its own: the record is doubted, but read as written.
        {u"h;v\n\"a\nb;c\"\nz", u"1:h;v|2!:\"a\nb;c\"|4:z"},
        // The title line may span lines too.
        {u"\"Stra\u00dfe\nNr\";Ort\nx;y", u"1:\"Stra\u00dfe\nNr\";Ort|3:x;y"},
        // A quote that never closes does not swallow the rest of the file.
        {u"h;v\n\"open;1\n2;3\n4", u"1:h;v|2!:\"open;1|3:2;3|4:4"},
        // The next lone quote closes it wherever it stands, with text behind it: doubted.
        {u"h\n\"open\n;\"x\"", u"1:h|2!:\"open\n;\"x\""},
        {u"h;v\n\"open;1\nx;\"a\nb\"\n", u"1:h;v|2!:\"open;1\nx;\"a|4!:b\""},
        {u"h;v\n\"Nord\" B;x\ny", u"1:h;v|2!:\"Nord\" B;x|3:y"},
        // Taken as one, a record with more fields than the titles is read line by line.
        {u"h;v\n\"a\nb\";3;;;", u"1:h;v|2!:\"a|3:b\";3;;;"},
        // Taken as one it has the title's fields: one record. Its closing line has one field more
        // than the title, as a note in the first column whose last line holds a ";" has: no
        // record of its own; with the title's fields it is one.
        {u"h;v\n\"open;1\nx@example.org;2\";3", u"1:h;v|2:\"open;1\nx@example.org;2\";3"},
        {u"h;v;w\n\"open;1\nx@example.org;2\";3", u"1:h;v;w|2!:\"open;1\nx@example.org;2\";3"},
        // A first line "sep=;" declares the separator and is no line of the records.
        {u"sep=;\r\nh;v\r\n1;2", u"2:h;v|3:1;2"},
        {u"SEP=;\nh", u"2:h"},
        {u"sep=\nh", u"2:h"},
        {u"sep=; \r\nh", u"2:h"},
        {u"sep=;x\nh", u"1:sep=;x|2:h"},
        // A quote inside an unquoted field is ordinary text.
        {u"a\"b\nc\"d", u"1:a\"b|2:c\"d"},
    };
    // The input goes into the failure message, since the expected string alone does not show which
    // case failed.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(linesOf(text), QString::fromUtf16(c.lines)) << text.toStdString();
    }
}

// "prefix1\nprefix2\n...": the lines of a cell as a spreadsheet program writes them.
QString cellLines(const QString& prefix, int count)
{
    // For example prefix "a" and count 3 give "a1\na2\na3"; a count of 0 gives an empty string.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(prefix + QString::number(i));
    return lines.join(u'\n');
}

// The notes text begins with this line; each note follows on a line of its own, all joined by CR
// LF, as EveryNoteIsListedDoubtsFirst splits them.
const QString kNotesHeading = QStringLiteral("Bitte prüfen Sie die markierten Datensätze, bevor Sie importieren:\r\n");

// "3, 4, 5" as the notes list line numbers.
QString listedNumbers(int first, int last)
{
    // Both ends are included, so 3 to 5 gives "3, 4, 5"; a first number above the last gives an
    // empty string.
    QStringList numbers;
    for (int line = first; line <= last; ++line)
        numbers.append(QString::number(line));
    return numbers.join(QStringLiteral(", "));
}

// The note for a value over lines that raised no doubt, the Joined outcome.
const QString kJoined =
    QStringLiteral("Ein Wert in Anführungszeichen reicht über mehrere Zeilen; sie wurden als ein Wert gelesen.");

// A quoted value runs up to its closing quote over lines, as written; a stray quote is read that
// way too, unless no spreadsheet can have written it, and every record around one is named. Per
// case the records as "Name|Email|Begrüßungsformel", the notes and the records they mark.
TEST(CsvSplitText, AQuotedValueIsReadAsWrittenAndEveryDoubtIsNamed)
{
    // The title has three columns, so any inner line with two ";" has the title's fields and could
    // stand as a record of its own.
    const QString title = QStringLiteral("Name;Email;Notiz\n");
    const QString last = QStringLiteral("Schulz;schulz@example.org;kurz\n");
    const QString lastRecord = QStringLiteral("Schulz|schulz@example.org|kurz");

    // A stray quote in line 2, "closed" by an inch mark `between` lines later: the lines between
    // are one value, each of them a possible record of its own.
    const auto stray = [&](int between) -> QString {
        QString text = title + QStringLiteral("Meier;meier@example.org;\"Monitor\n");
        for (int i = 1; i < between; ++i)
            text += QStringLiteral("Kunde%1;k%1@example.org;Kabel\n").arg(i);
        return text + QStringLiteral("Lang;lang@example.org;27 Zoll\"\n") + last;
    };
    const auto strayRecord = [](int between) -> QString {
        // Line breaks in a value become blanks, so the expected note is the inner lines joined by
        // blanks and cut to the 100 characters of the field the Notiz column is mapped to.
        QStringList inner{QStringLiteral("Monitor")};
        for (int i = 1; i < between; ++i)
            inner.append(QStringLiteral("Kunde%1;k%1@example.org;Kabel").arg(i));
        inner.append(QStringLiteral("Lang;lang@example.org;27 Zoll"));
        return QStringLiteral("Meier|meier@example.org|") + inner.join(u' ').left(100);
    };
    const auto strayNote = [](int between) -> QString {
        return kNotesHeading +
               QStringLiteral("Datensatz 1 (Zeilen 2 bis %1), Spalte „Notiz“: Bitte prüfen Sie die "
                              "Anführungszeichen in Zeile 2: Der Wert in Anführungszeichen reicht bis Zeile %1 und "
                              "wurde als ein Wert gelesen, doch für sich gelesen wären die Zeilen %2 eigene "
                              "Datensätze. Ist das Anführungszeichen versehentlich gesetzt, brechen Sie ab und "
                              "berichtigen Sie die Datei.")
                   .arg(between + 2)
                   .arg(listedNumbers(3, between + 2));
    };

    // Twelve lines of a spreadsheet cell; two have the title's two separators.
    const QStringList note{
        QStringLiteral("Besuch 1: Angebot"), QStringLiteral("Öffnung: Mo; Di; nach Absprache"),
        QStringLiteral("Besuch 2: Muster"),  QStringLiteral("info@example.org; bitte bis Freitag"),
        QStringLiteral("Besuch 3"),          QStringLiteral("Feiertag"),
        QStringLiteral("Besuch 4"),          QStringLiteral("Kontakt;Rückruf;vertrieb@example.org"),
        QStringLiteral("Besuch 5"),          QStringLiteral("Besuch 6"),
        QStringLiteral("Besuch 7"),          QStringLiteral("Ende"),
    };
    const QString noteText = note.join(u'\n');
    const QString noteValue = note.join(u' ').left(100); // the salutation's capacity

    // Longer than the bound of 65,536 characters named in its case, so a quote is not followed
    // over this line; the expected record shows only 70 of its characters kept in Name.
    const QString huge(70000, u'x');
    // Per case: a label, the text, the expected records as Name|Email|BFormel, the whole notes
    // text, and the indexes of the records the notes mark, counted from 0 while the notes count
    // "Datensatz" from 1.
    const struct {
        const char* what;
        QString text;
        QStringList records;
        QString notes;
        QList<qsizetype> marked;
    } cases[] = {
        {"an address block of 13 lines",
         title + QStringLiteral("Meier;meier@example.org;\"") + cellLines(QStringLiteral("a"), 13) +
             QStringLiteral("\"\n") + last,
         {QStringLiteral("Meier|meier@example.org|a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeilen 2 bis 14), Spalte „Notiz“: ") + kJoined,
         {0}},
        {"a note of 40 lines, cut to the salutation's 100 characters",
         title + QStringLiteral("Meier;meier@example.org;\"") + cellLines(QStringLiteral("n"), 40) +
             QStringLiteral("\"\n") + last,
         {QStringLiteral("Meier|meier@example.org|n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19 "
                         "n20 n21 n22 n23 n24 n25 n26 n27 n"),
          lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeilen 2 bis 41), Spalte „Notiz“: ") + kJoined,
         {0}},
        {"a note of 12 lines, two with the title's separators, after a record that is not one",
         title + QStringLiteral("Ohne;;\nMeier;meier@example.org;\"") + noteText + QStringLiteral("\"\n") + last,
         {QStringLiteral("Ohne||Sehr geehrte(r)"), QStringLiteral("Meier|meier@example.org|") + noteValue, lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 2 (Zeilen 3 bis 14), Spalte „Notiz“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 3: Der Wert in Anführungszeichen reicht bis Zeile "
                                        "14 und wurde als ein Wert gelesen, doch für sich gelesen wären die Zeilen 4, "
                                        "10 eigene Datensätze. Ist das Anführungszeichen versehentlich gesetzt, "
                                        "brechen Sie ab und berichtigen Sie die Datei."),
         {1}},
        {"two cells over lines in one record",
         title + QStringLiteral("\"Meier\nGmbH\";meier@example.org;\"Zeile a\nZeile b\"\n") + last,
         {QStringLiteral("Meier GmbH|meier@example.org|Zeile a Zeile b"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeilen 2 bis 4), Spalte „Name“: ") + kJoined,
         {0}},
        {"a stray quote closed by an inch mark 5 lines later",
         stray(5),
         {strayRecord(5), lastRecord},
         strayNote(5),
         {0}},
        {"a stray quote closed by an inch mark 40 lines later",
         stray(40),
         {strayRecord(40), lastRecord},
         strayNote(40),
         {0}},
        {"a stray quote in the first field, closed behind the next line's address",
         title + QStringLiteral("\"Meier;meier@example.org;x\nKunde;k@example.org;27\"\"\"\n") + last,
         {QStringLiteral("Meier;meier@example.org;x Kunde;k@example.org;27\"||Sehr geehrte(r)"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeilen 2 bis 3), Spalte „Name“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Der Wert in Anführungszeichen reicht bis Zeile "
                                        "3 und wurde als ein Wert gelesen, doch für sich gelesen wäre Zeile 3 ein "
                                        "eigener Datensatz. Ist das Anführungszeichen versehentlich gesetzt, brechen "
                                        "Sie ab und berichtigen Sie die Datei."),
         {0}},
        {"a stray quote in the last field, closed by an inch mark before the next line's address",
         title + QStringLiteral("Meier;meier@example.org;\"Rückruf\nLang;24\";lang@example.org\n") + last,
         {QStringLiteral("Meier|meier@example.org|\"Rückruf"), QStringLiteral("Lang|24\"|lang@example.org"),
          lastRecord},
         kNotesHeading + QStringLiteral("Datensätze 1 bis 2 (Zeilen 2 bis 3), Spalte „Notiz“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Das Anführungszeichen am Anfang des Wertes "
                                        "wird erst in Zeile 3 geschlossen; als ein Datensatz gelesen, hätte er mehr "
                                        "Felder als die Titelzeile, und die Zeilen 2 bis 3 wurden jeweils für sich "
                                        "gelesen; ein Anführungszeichen, das kein Feld schließt, bleibt im Wert."),
         {0, 1}},
        {"a cell over the bound of 65,536 characters",
         title + QStringLiteral("Meier;meier@example.org;\"kurz\n") + huge + QStringLiteral("\nende\"\n") + last,
         {QStringLiteral("Meier|meier@example.org|\"kurz"), QString(70, u'x') + QStringLiteral("||Sehr geehrte(r)"),
          QStringLiteral("ende\"||Sehr geehrte(r)"), lastRecord},
         kNotesHeading + QStringLiteral("Datensätze 1 bis 3 (Zeilen 2 bis 4), Spalte „Notiz“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Das Anführungszeichen am Anfang des Wertes "
                                        "wird erst in Zeile 4 nach mehr als 65.536 Zeichen geschlossen; es bleibt im "
                                        "Wert, und die Zeilen 2 bis 4 wurden jeweils für sich gelesen.\r\n"
                                        "Datensatz 3 (Zeile 4), Spalte „Name“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 4: Der Datensatz hat weniger Felder als die "
                                        "Titelzeile, und ein Anführungszeichen in ihm schließt kein Feld; es bleibt "
                                        "im Wert."),
         {0, 1, 2}},
        {"a quote that never closes",
         title + QStringLiteral("Meier;meier@example.org;\"offen\n") + last,
         {QStringLiteral("Meier|meier@example.org|\"offen"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeile 2), Spalte „Notiz“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Das Anführungszeichen am Anfang des Wertes "
                                        "wird nicht geschlossen; es bleibt im Wert, und die Zeile 2 wurde für sich "
                                        "gelesen."),
         {0}},
        {"a lone quote in a field of its own",
         title + last + QStringLiteral(";\";;\n"),
         {lastRecord, QStringLiteral("|\"|Sehr geehrte(r)")},
         kNotesHeading + QStringLiteral("Datensatz 2 (Zeile 3), Spalte „Email“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 3: Das Anführungszeichen am Anfang des Wertes "
                                        "wird nicht geschlossen; es bleibt im Wert, und die Zeile 3 wurde für sich "
                                        "gelesen."),
         {1}},
        {"a quoted word with text behind it",
         title + QStringLiteral("Weiß;weiss@example.org;\"Weiß\"er Hof\n") + last,
         {QStringLiteral("Weiß|weiss@example.org|Weißer Hof"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeile 2), Spalte „Notiz“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Das Anführungszeichen am Anfang des Wertes "
                                        "wird geschlossen, und bis zum nächsten „;“ folgt noch Text. Die beiden "
                                        "Anführungszeichen wurden entfernt und der Text an den Wert angehängt."),
         {0}},
        {"a quote closed on its line that swallows separators",
         title + QStringLiteral("\"Zur Linde;Wirt;Monitor 24\";linde@example.org\n") + last,
         {QStringLiteral("Zur Linde;Wirt;Monitor 24|linde@example.org|Sehr geehrte(r)"), lastRecord},
         kNotesHeading + QStringLiteral("Datensatz 1 (Zeile 2), Spalte „Name“: Bitte prüfen Sie die "
                                        "Anführungszeichen in Zeile 2: Der Datensatz hat weniger Felder als die "
                                        "Titelzeile, und sein Wert in Anführungszeichen enthält „;“: Die "
                                        "Anführungszeichen haben vielleicht mehrere Felder zu einem zusammengefasst, "
                                        "sodass die folgenden Werte in falschen Spalten stehen."),
         {0}},
        {"no quote over lines", title + last, {lastRecord}, QString(), {}},
    };
    // The Notiz column fills BFormel, so an empty note gives the default salutation, as in
    // "Ohne||Sehr geehrte(r)".
    const FieldMapping mapping =
        mapped({{RecipientField::Name, 0}, {RecipientField::Email, 1}, {RecipientField::BFormel, 2}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvLines lines(c.text);
        TFDBData records;
        QList<int> rejected;
        QList<int> recordLines;
        // recordLines receives the first source line of each record; QuoteNotes below needs it to
        // name records by number and lines.
        ASSERT_EQ(ReadImportRecords(lines, records, mapping, nullptr, rejected, &recordLines), CsvReadResult::Records);
        QStringList got;
        for (const TRecipientMailData& record : records)
            got.append(record.text(RecipientField::Name) + u'|' + record.text(RecipientField::Email) + u'|' +
                       record.text(RecipientField::BFormel));
        EXPECT_EQ(got, c.records);
        // One line per record, or QuoteNotes would number the records wrongly.
        EXPECT_EQ(recordLines.size(), records.size());
        const ImportNotes notes = QuoteNotes(lines, recordLines);
        EXPECT_EQ(notes.text.toStdString(), c.notes.toStdString());
        EXPECT_EQ(notes.records, c.marked);
        // No case here holds an address that is rejected, so every doubt shows up as a note, never
        // as a dropped record.
        EXPECT_TRUE(rejected.isEmpty());
    }
}

// The title does not matter: wherever the e-mail column is, a quoted value over lines is one
// value, and a line of it that is just an address is no record. Lines of a value that are
// records of their own make the record doubted ("!"), not cut.
TEST(CsvSplitText, ANoteIsOneValueWhereverTheEmailColumnIs)
{
    // Only the line split is compared. "!" appears where an inner line has the title's number of
    // fields, as in the third and fourth cases; the one-column file is the exception its case pins
    // down, since its inner line has the title's single field yet the record is not doubted.
    const struct {
        const char* what;
        const char16_t* text;
        const char16_t* lines;
    } cases[] = {
        {"the e-mail column first", u"Email;Name;Notiz\nm@example.org;Meier;\"Kontakt:\ninfo@example.org\nTel. 1\"\n",
         u"1:Email;Name;Notiz|2:m@example.org;Meier;\"Kontakt:\ninfo@example.org\nTel. 1\""},
        {"the e-mail column second", u"Name;Email;Notiz\nMeier;m@example.org;\"Kontakt:\ninfo@example.org\"\n",
         u"1:Name;Email;Notiz|2:Meier;m@example.org;\"Kontakt:\ninfo@example.org\""},
        {"no column titled e-mail, one titled \"Mailing erlaubt\"",
         u"Name;Kontakt;Mailing erlaubt;Notiz\nMeier;m@example.org;ja;\"Alter Eintrag:\nMax;max@alt.de;nein;x\"\n",
         u"1:Name;Kontakt;Mailing erlaubt;Notiz|2!:Meier;m@example.org;ja;\"Alter Eintrag:\nMax;max@alt.de;nein;x\""},
        {"records behind a stray quote, the e-mail column first",
         u"Email;Notiz\nm@example.org;\"Monitor\nk@example.org;Kabel\nl@example.org;27 Zoll\"\n",
         u"1:Email;Notiz|2!:m@example.org;\"Monitor\nk@example.org;Kabel\nl@example.org;27 Zoll\""},
        {"a file of one column", u"Email\n\"m@example.org\nk@example.org\"\n",
         u"1:Email|2:\"m@example.org\nk@example.org\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesOf(QString::fromUtf16(c.text)).toStdString(), QString::fromUtf16(c.lines).toStdString());
    }
}

// A title over lines is one line of titles, and the notes call it the title line.
TEST(CsvSplitText, ATitleLineMaySpanLines)
{
    const CsvLines lines(QStringLiteral("sep=;\n\"") + cellLines(QStringLiteral("t"), 12) +
                         QStringLiteral("\";Email\nx;y@example.org\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.number(1), 14);
    QStringList titles;
    // Though spread over twelve lines, the title splits into two columns, the first holding the
    // line breaks.
    SplitCsvLine(lines.text(0), titles);
    EXPECT_EQ(titles.size(), 2);
    TFDBData records;
    QList<int> rejected;
    QList<int> recordLines;
    // The result is not checked here; only the notes matter, and they name the title column by its
    // lines joined with blanks.
    ReadImportRecords(lines, records, mapped({{RecipientField::Email, 1}}), nullptr, rejected, &recordLines);
    const QString expected =
        kNotesHeading +
        QStringLiteral("Titelzeile (Zeilen 2 bis 13), Spalte „t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11 t12“: ") + kJoined;
    EXPECT_EQ(QuoteNotes(lines, recordLines).text.toStdString(), expected.toStdString());
}

// All notes are listed, however many: the doubted records first, then the values over lines.
TEST(CsvSplitText, EveryNoteIsListedDoubtsFirst)
{
    QString text = QStringLiteral("Name;Email;Notiz\n");
    for (int i = 1; i <= 25; ++i)
        text += QStringLiteral("Kunde%1;k%1@example.org;\"Zeile a\nZeile b\"\n").arg(i);
    text += QStringLiteral("Weiß;w@example.org;\"Weiß\"er Hof\n");
    const CsvLines lines(text);
    TFDBData records;
    QList<int> rejected;
    QList<int> recordLines;
    ReadImportRecords(lines, records, mapped({{RecipientField::Name, 0}}), nullptr, rejected, &recordLines);
    const ImportNotes notes = QuoteNotes(lines, recordLines);
    // The first part is the heading, then one entry per note, 26 in all.
    const QStringList shown = notes.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(shown.size(), 1 + 26);
    // The doubt comes first although its record is the last one; the 25 joined values follow in
    // record order.
    EXPECT_TRUE(shown.at(1).startsWith(QStringLiteral("Datensatz 26 (Zeile 52), Spalte „Notiz“: Bitte prüfen Sie die "
                                                      "Anführungszeichen in Zeile 52:")))
        << shown.at(1).toStdString();
    for (int i = 1; i <= 25; ++i) {
        const QString expected =
            QStringLiteral("Datensatz %1 (Zeilen %2 bis %3), Spalte „Notiz“: ").arg(i).arg(2 * i).arg(2 * i + 1) +
            kJoined;
        EXPECT_EQ(shown.at(i + 1), expected);
    }
    // Every record is marked, the doubted one included, indexes 0 to 25 in order.
    QList<qsizetype> all(26);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(notes.records, all);
}

// A file that is not ";"-separated: the separator it declares or seems to use.
TEST(CsvSplitText, AForeignSeparatorIsFound)
{
    // A null QChar stands for a ";"-separated file. A declared separator wins, blanks and ";"
    // behind the declaration are ignored, and a title line alone with no data line to agree
    // decides nothing.
    const struct {
        const char16_t* text;
        QChar separator; // null: ";"-separated
    } cases[] = {
        {u"\"Anrede\"\t\"Name\"\t\"E-Mail\"\n\"Herr\"\t\"Meier\"\t\"m@example.org\"\n", u'\t'},
        {u"Anrede,Name,E-Mail\nHerr,Meier,m@example.org\n", u','},
        {u"\"Anrede\",\"Name, Vorname\"\tx\n\"Herr\",\"Meier, Max\"\ty\n", u','},
        // A title of its own that holds a comma or a tab: the data lines do not agree.
        {u"E-Mail, privat\nm@example.org\nk@example.org\n", QChar()},
        {u"E-Mail\tprivat\nm@example.org\n", QChar()},
        {u"Anrede,Name\n", QChar()},
        {u"Anrede,Name\nHerr,Meier\nFrau\n", u','},
        // "sep=" whose ";" a spreadsheet dropped, and blanks behind a declaration.
        {u"sep=\nAnrede;Name\n", QChar()},
        {u"sep=; \nAnrede;Name\n", QChar()},
        {u"sep=, \nAnrede,Name\n", u','},
        {u"sep=,\nAnrede,Name\n", u','},
        {u"sep=\t\nAnrede\tName\n", u'\t'},
        {u"SEP=|\nAnrede|Name\n", u'|'},
        {u"sep=;\nAnrede;Name\n", QChar()},
        {u"sep=,;;;\nAnrede,Name\n", u','},
        {u"\"sep=,\";;\nAnrede,Name\n", u','},
        {u"sep=;;;\nAnrede;Name\n", QChar()},
        {u"Anrede;Name, Vorname;E-Mail\n", QChar()},
        {u"E-Mail\nm@example.org\n", QChar()},
        {u"", QChar()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Each case gets fresh lines built straight from the text.
        EXPECT_EQ(ForeignSeparator(CsvLines(text)), c.separator) << text.toStdString();
    }
}

TEST(CsvVisibleChar, OnlyCodesAbove32Count)
{
    // Space, tab, CR, LF and the control code 0x1f are not visible, while "!" and the no-break
    // space U+00A0, code 160, are.
    EXPECT_FALSE(HasVisibleChar(QString()));
    EXPECT_FALSE(HasVisibleChar(QStringLiteral(" \t\r\n\x1f")));
    EXPECT_TRUE(HasVisibleChar(QStringLiteral(" !")));
    EXPECT_TRUE(HasVisibleChar(QStringLiteral("\u00a0")));
}

TEST(CsvFileName, ExtensionInAnyCase)
{
    // Only the last path component counts and its suffix is compared in any case; a file named
    // just "csv" has no suffix and does not count.
    EXPECT_TRUE(IsCsvFileName(QStringLiteral("/x/Adressen.csv")));
    EXPECT_TRUE(IsCsvFileName(QStringLiteral("/x/ADRESSEN.CSV")));
    EXPECT_FALSE(IsCsvFileName(QStringLiteral("/x/Adressen.txt")));
    EXPECT_FALSE(IsCsvFileName(QStringLiteral("/x/csv")));
    EXPECT_FALSE(IsCsvFileName(QStringLiteral("/x.csv/Adressen")));
}

// Real files: their encodings, line ends and quoting, read through a mapping of the columns.
TEST(CsvFiles, SpreadsheetFilesReadAsWritten)
{
    // Each expected string shows the six fields of shown in that order, unmapped ones as empty, so
    // a value that lands in a wrong field shows.
    const struct {
        const char* file;
        FieldMapping mapping;
        QStringList expected; // per record: the mapped fields joined by "|"
    } cases[] = {
        {"spreadsheet-1252.csv",
         mapped({{RecipientField::Anrede, 0},
                 {RecipientField::Vorname, 1},
                 {RecipientField::Name, 2},
                 {RecipientField::Strasse, 3},
                 {RecipientField::Ort, 5},
                 {RecipientField::Email, 6}}),
         {QStringLiteral("Herr|Jürgen|Müller|Hauptstraße 1; Hinterhaus|Nürnberg|mueller@example.org"),
          QStringLiteral("Frau|Änne|Meier \"die Ältere\"|Am Bach 3 2. Stock|München|meier@example.org"),
          QStringLiteral("Firma||Groß & Söhne||Passau|gross@example.org")}},
        {"utf8-bom.csv",
         mapped({{RecipientField::Name, 0}, {RecipientField::Email, 1}, {RecipientField::Ort, 2}}),
         {QStringLiteral("||Łukasz||Gdańsk|lukasz@example.org"),
          QStringLiteral("||Ødegård||Tromsø|oedegaard@example.org")}},
        // A spreadsheet's export: a 12-line note with an inner line of the title's separators, a
        // 3-line company, a separator at the end of every line.
        {"calc-notes.csv",
         mapped({{RecipientField::Anrede, 0},
                 {RecipientField::Vorname, 1},
                 {RecipientField::Name, 2},
                 {RecipientField::Ort, 3},
                 {RecipientField::Email, 4},
                 {RecipientField::Strasse, 5}}),
         {QStringLiteral("Herr|Jürgen|Müller|kurz|Bäckerei Müller|mueller@example.org"),
          QStringLiteral("Frau|Änne|Meier||Meier GmbH|meier@example.org"),
          QStringLiteral("Herr|Karl|Bauer|Besuch 1: Angebot Öffnung: Mo; Di; Mi; Do; Fr; Sa;|Bauer & Co. "
                         "KG|bauer@example.org"),
          QStringLiteral("Frau|Eva|Schulz|Kundin seit 2019|Schulz|schulz@example.org"),
          QStringLiteral("Herr|Ole|Lang|Monitor 24\" bestellt|Lang Werkzeuge|lang@example.org"),
          QStringLiteral("Frau|Ida|Kuhn||Kuhn & Partner Steuerberatung Haus B|kuhn@example.org"),
          QStringLiteral("Herr|Tom|Roth|Mo; Di; Mi; Do; Fr|Roth|roth@example.org"),
          QStringLiteral("Frau|Uta|Voss|letzte Zeile|Voss|voss@example.org")}},
        // "sep=;" after a byte order mark, quoted titles, empty columns at the end.
        {"sep-semicolon-bom.csv",
         mapped({{RecipientField::Anrede, 0}, {RecipientField::Name, 1}, {RecipientField::Email, 2}}),
         {QStringLiteral("Herr||Müller|||mueller@example.org"), QStringLiteral("Frau||Meier|||meier@example.org")}},
        {"cr-only.csv",
         mapped({{RecipientField::Name, 0}, {RecipientField::Email, 1}, {RecipientField::Ort, 2}}),
         {QStringLiteral("||Kuhn||\"offen|kuhn@example.org"), QStringLiteral("||Lang||zu|lang@example.org")}},
    };
    // The same fields for every file, whatever each mapping covers.
    const RecipientField shown[] = {RecipientField::Anrede,  RecipientField::Vorname, RecipientField::Name,
                                    RecipientField::Strasse, RecipientField::Ort,     RecipientField::Email};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CsvLines lines = LoadCsvFile(fixture(c.file));
        TFDBData records;
        QList<int> rejected;
        ASSERT_EQ(ReadImportRecords(lines, records, c.mapping, nullptr, rejected), CsvReadResult::Records);
        QStringList got;
        // In the cr-only file, "\"offen" keeps its quote because a quote that is never closed is
        // text.
        for (const TRecipientMailData& record : records) {
            QStringList values;
            for (RecipientField field : shown)
                values.append(record.text(field));
            got.append(values.join(u'|'));
            // Every imported record is expected to be ready to send and selected.
            EXPECT_TRUE(record.Send && record.Selected);
        }
        // Joined into one string so a failure prints all records of the file at once.
        EXPECT_EQ(got.join(u'\n').toStdString(), c.expected.join(u'\n').toStdString());
        EXPECT_TRUE(rejected.isEmpty());
    }
}

// Files as their bytes: encodings, a NUL, quoted line breaks as spreadsheet programs write them.
TEST(CsvFiles, BytesBecomeLines)
{
    // Per case: a label, the file's bytes, the expected lines in shownLines form and whether the
    // file is flagged as holding a NUL.
    const struct {
        const char* what;
        QByteArray bytes;
        const char16_t* lines;
        bool nul;
    } cases[] = {
        {"NUL in the middle", QByteArrayLiteral("Name;Email\r\nA;a@x\r\nB;b@\0x\r\nC;c@x\r\n"),
         u"1:Name;Email|2:A;a@x|3:B;b@\\0x|4:C;c@x", true},
        {"picture renamed", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"),
         u"1:\u2030PNG|2:\u001a|3:\\0\\0\\0|4:IHDR", true},
        {"UTF-16 LE with BOM",
         QByteArrayLiteral("\xFF\xFE"
                           "A\0;\0\x41\x01\r\0\n\0x\0;\0\xFC\0"),
         u"1:A;\u0141|2:x;\u00fc", false},
        {"UTF-16 BE with BOM",
         QByteArrayLiteral("\xFE\xFF"
                           "\0A\0;\x01\x41\0\r\0\n\0x\0;\0\xFC"),
         u"1:A;\u0141|2:x;\u00fc", false},
        {"UTF-16 without BOM", QByteArrayLiteral("A\0;\0B\0"), u"1:A\\0;\\0B\\0", true},
        {"quoted LF, LF line ends",
         QByteArrayLiteral("Name;Strasse;Email\n\"Meier\";\"Am Bach 3\n2. Stock\";m@x\nB;c;d\n"),
         u"1:Name;Strasse;Email|2:\"Meier\";\"Am Bach 3\n2. Stock\";m@x|4:B;c;d", false},
        {"quoted LF, CR LF line ends", QByteArrayLiteral("Name;Strasse\r\n\"Meier\";\"Am Bach\n3\"\r\nB;c\r\n"),
         u"1:Name;Strasse|2:\"Meier\";\"Am Bach\n3\"|4:B;c", false},
    };
    // One temporary folder for all cases; loadBytes rewrites the same file in it each time.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The UTF-16 case without a byte order mark is read byte by byte, so each zero byte shows
        // as "\0" and sets the NUL flag.
        const CsvLines lines = loadBytes(dir, c.bytes);
        EXPECT_EQ(shownLines(lines).toStdString(), QString::fromUtf16(c.lines).toStdString());
        EXPECT_EQ(lines.holdsNul(), c.nul);
    }
}

// A quote that opens a field and does not close on its line, and an inch mark further on that
// would close it.
QString strayQuoteFile(int linesBetween)
{
    QString text = QStringLiteral("Name;Artikel;Email;Telefon\r\nMeier;Kabel;meier@example.org;\"0171 1\r\n");
    for (int i = 0; i < linesBetween; ++i)
        text += QStringLiteral("Kunde%1;Kabel;k%1@example.org;0172 %1\r\n").arg(i);
    return text + QStringLiteral("Schulz;Monitore 27\";schulz@example.org;0173 1\r\n");
}

TEST(CsvRecords, AStrayQuoteSwallowsNoRecord)
{
    // Far off or near, the lines between the quotes hold addresses: each is a record.
    for (const int between : {500, 2}) {
        SCOPED_TRACE(between);
        const CsvLines lines(strayQuoteFile(between));
        EXPECT_EQ(aloneLines(lines), QList<int>{2});
        TFDBData records;
        QList<int> rejected;
        ASSERT_EQ(
            ReadImportRecords(lines, records,
                              mapped({{RecipientField::Name, 0}, {RecipientField::Email, 2}, {RecipientField::Tel, 3}}),
                              nullptr, rejected),
            CsvReadResult::Records);
        // One record per line: Meier, each customer line and Schulz, so 2 + between.
        ASSERT_EQ(records.size(), between + 2);
        for (const TRecipientMailData& record : records) {
            EXPECT_TRUE(record.text(RecipientField::Email).endsWith(QStringLiteral("@example.org")))
                << record.text(RecipientField::Email).toStdString();
            // Meier's number keeps its opening quote as text, and it still holds "017".
            EXPECT_TRUE(record.text(RecipientField::Tel).contains(QStringLiteral("017")));
        }
        EXPECT_EQ(records.first().text(RecipientField::Name), QStringLiteral("Meier"));
        EXPECT_EQ(records.last().text(RecipientField::Name), QStringLiteral("Schulz"));
    }
}

TEST(CsvFiles, HeaderWithBlanksAndTrailingEmptyColumnsIsListedWhole)
{
    // Titles keep inner blanks, and the two empty trailing columns stay as empty strings, so the
    // list covers every column of the file.
    const CsvLines lines = LoadCsvFile(fixture("spreadsheet-1252.csv"));
    QStringList titles;
    SplitCsvLine(lines.text(0), titles);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Anrede"), QStringLiteral("Vor name"), QStringLiteral("Nach name"),
                                   QStringLiteral("Straße"), QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                   QStringLiteral("E-Mail"), QString(), QString()}));
}

TEST(CsvFiles, AnUnreadableFileThrowsWithItsName)
{
    // Only std::runtime_error is caught; the message names the path and the reason in German.
    try {
        LoadCsvFile(QStringLiteral("/nonexistent/Adressen.csv"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Die Datei /nonexistent/Adressen.csv kann nicht geöffnet werden. Die Datei ist nicht "
                                 "vorhanden."));
    }
}

// The refusal names the file's size and the limit; a file at the limit is read.
TEST(CsvFiles, AFileOverTheSizeLimitIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Adressen.csv"));
    const struct {
        qint64 size;
        qint64 limit;
        QString refusal; // empty: read
    } cases[] = {
        {11, 10, QStringLiteral("ist 11 Bytes groß; importiert werden Dateien bis 10 Bytes.")},
        {3 * 512 * 1024, 1024 * 1024, QStringLiteral("ist 1,5 MB groß; importiert werden Dateien bis 1,0 MB.")},
        {2000000, 2000000, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The header plus filler is cut to exactly c.size bytes; 11 bytes leave just
        // "Name;Email\n", which is over a limit of 10.
        QByteArray bytes = "Name;Email\n" + QByteArray(c.size, 'x');
        bytes.truncate(c.size);
        try {
            // A refused case must throw; if it reads instead, the expectation on an empty refusal
            // fails.
            const CsvLines lines = loadBytes(dir, bytes, c.limit);
            EXPECT_TRUE(c.refusal.isEmpty());
            EXPECT_EQ(lines.text(0), QStringLiteral("Name;Email"));
        } catch (const CsvFileError& e) {
            // 1,572,864 bytes against 1,048,576 show as "1,5 MB" and "1,0 MB": units of 1024 ×
            // 1024 bytes with a decimal comma, while small sizes are given in bytes.
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Die Datei ") + path + u' ' + c.refusal);
        }
    }
    // The limit of this machine lies above the file sizes a user imports, and within int.
    EXPECT_GE(CsvFileSizeLimit(), 32 * 1024 * 1024);
    EXPECT_LE(CsvFileSizeLimit(), qint64(1) << 30);
}

// What a UTF-16 file loses is flagged: an odd last byte, and an unpaired surrogate.
TEST(CsvFiles, Utf16ThatLosesAByteOrHoldsABrokenPairIsFlagged)
{
    // A UTF-16 little-endian file with a byte order mark and two lines; the cases append broken
    // bytes to it or build a big-endian one.
    const QByteArray valid = QByteArrayLiteral("\xFF\xFE"
                                               "N\0;\0E\0\n\0x\0;\0y\0");
    const struct {
        const char* what;
        QByteArray bytes;
        bool droppedLastByte;
        bool invalidUtf16;
    } cases[] = {
        {"valid", valid, false, false},
        {"an odd last byte", valid + "z", true, false},
        {"a lone high surrogate", valid + QByteArrayLiteral("\x00\xD8;\0"), false, true},
        {"a lone low surrogate, big-endian", QByteArrayLiteral("\xFE\xFF\0N\xDC\x00\0;"), false, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvLines lines = loadBytes(dir, c.bytes);
        // The flags are set alongside the text rather than making the load fail.
        EXPECT_EQ(lines.droppedLastByte, c.droppedLastByte);
        EXPECT_EQ(lines.invalidUtf16, c.invalidUtf16);
        // Whatever the loss, the first line still begins with its first character.
        EXPECT_EQ(lines.text(0).left(1), QStringLiteral("N"));
    }
}

TEST(CsvRecords, ValuesAreCutToCapacityAndTheSalutationDefaults)
{
    const CsvLines lines = linesFrom(QStringLiteral("PLZ;Land;Gruss;Name\n"
                                                    "12345678901234567890;Deutschland;;  \n"
                                                    "1;D;Hallo\n"));
    TFDBData records;
    QList<int> rejected;
    const FieldMapping mapping = mapped(
        {{RecipientField::PLZ, 0}, {RecipientField::Land, 1}, {RecipientField::BFormel, 2}, {RecipientField::Name, 3}});
    ASSERT_EQ(ReadImportRecords(lines, records, mapping, nullptr, rejected), CsvReadResult::Records);
    ASSERT_EQ(records.size(), 2);
    // PLZ keeps its first 15 characters and Land its first 5.
    EXPECT_EQ(records[0].text(RecipientField::PLZ), QStringLiteral("123456789012345"));
    EXPECT_EQ(records[0].text(RecipientField::Land), QStringLiteral("Deuts"));
    // An empty greeting takes the default salutation.
    EXPECT_EQ(records[0].text(RecipientField::BFormel), QStringLiteral("Sehr geehrte(r)"));
    // Blanks stay; the short second line lacks the mapped column 3.
    EXPECT_EQ(records[0].text(RecipientField::Name), QStringLiteral("  "));
    EXPECT_EQ(records[1].text(RecipientField::Name), QString());
    EXPECT_EQ(records[1].text(RecipientField::BFormel), QStringLiteral("Hallo"));
}

TEST(CsvRecords, BlankLinesMakeNoRecordButStepTheProgressEmptyLinesNeither)
{
    const CsvLines lines = linesFrom(QStringLiteral("A;B\n"
                                                    "x;\n"
                                                    "\n"
                                                    " \t; \n"
                                                    ";;;\n"
                                                    ";only unmapped\n"));
    TFDBData records;
    QList<int> rejected;
    ProgressLog progress;
    ASSERT_EQ(ReadImportRecords(lines, records, mapped({{RecipientField::Name, 0}}), &progress, rejected),
              CsvReadResult::Records);
    // The maximum is the number of data lines, 2 to 6, without the title.
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(progress.lines, (QList<int>{2, 4, 5, 6}));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].text(RecipientField::Name), QStringLiteral("x"));
    EXPECT_EQ(records[1].text(RecipientField::Name), QString());
    EXPECT_EQ(records[1].text(RecipientField::BFormel), QStringLiteral("Sehr geehrte(r)"));
}

TEST(CsvRecords, NoDataLinesGiveNoRecords)
{
    // A title alone, and a title followed only by empty, blank and separator lines, both give no
    // records.
    const QString texts[] = {QStringLiteral("Name;Email"), QStringLiteral("Name;Email\n\n \n;\n")};
    for (const QString& text : texts) {
        TFDBData records;
        QList<int> rejected;
        EXPECT_EQ(ReadImportRecords(linesFrom(text), records, mapped({{RecipientField::Email, 1}}), nullptr, rejected),
                  CsvReadResult::NoRecords);
        EXPECT_TRUE(records.isEmpty());
    }
}

TEST(CsvRecords, AnAddressThatWouldBeCutIsRejectedNotShortened)
{
    // 57 characters, over the 50 the Email field holds.
    const QString tooLong = QString(45, u'a') + QStringLiteral("@example.org");
    const CsvLines lines = linesFrom(QStringLiteral("Name;Email\n"
                                                    "Kurz;kurz@example.org\n"
                                                    "Lang;") +
                                     tooLong +
                                     QStringLiteral("\n"
                                                    "Bruch;\"a@b\nc.org\"\n"
                                                    "Ohne;\n"));
    TFDBData records;
    QList<int> rejected;
    ASSERT_EQ(ReadImportRecords(lines, records, mapped({{RecipientField::Name, 0}, {RecipientField::Email, 1}}),
                                nullptr, rejected),
              CsvReadResult::Records);
    QStringList names;
    for (const TRecipientMailData& record : records)
        names.append(record.text(RecipientField::Name));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kurz"), QStringLiteral("Ohne")}));
    EXPECT_EQ(rejected, (QList<int>{3, 4}));
}

TEST(CsvRecords, LineBreaksInValuesBecomeBlanksAndAddressesAreTrimmed)
{
    // Exactly 50 characters, so it fits the field whole.
    const QString address = QString(38, u'a') + QStringLiteral("@example.org"); // the field's 50
    const CsvLines lines = linesFrom(QStringLiteral("Name;Email;Ort\n"
                                                    "\"Meier\r\nMüller\";  meier@example.org \t;\"a\nb\r\rc\"\n"
                                                    "Lang; ") +
                                     address + QStringLiteral("  ;x\n"));
    TFDBData records;
    QList<int> rejected;
    ASSERT_EQ(
        ReadImportRecords(lines, records,
                          mapped({{RecipientField::Name, 0}, {RecipientField::Email, 1}, {RecipientField::Ort, 2}}),
                          nullptr, rejected),
        CsvReadResult::Records);
    ASSERT_EQ(records.size(), 2);
    // CR LF inside a value becomes one blank.
    EXPECT_EQ(records[0].text(RecipientField::Name), QStringLiteral("Meier Müller"));
    // Blanks and tabs around an address are trimmed.
    EXPECT_EQ(records[0].text(RecipientField::Email), QStringLiteral("meier@example.org"));
    // Each lone CR and each LF becomes a blank of its own, so "a\nb\r\rc" gives two blanks before
    // c.
    EXPECT_EQ(records[0].text(RecipientField::Ort), QStringLiteral("a b  c"));
    EXPECT_EQ(records[1].text(RecipientField::Email), address);
    EXPECT_TRUE(rejected.isEmpty());
}

// Random texts of the characters that matter: cutting into lines loses and adds nothing, counts
// the lines right, and the records read from them are single-line.
TEST(CsvRobustness, RandomTextsKeepEveryCharacterAndLineNumber)
{
    // Quote, separator and blank appear twice, which makes them more likely to be drawn; pick
    // stops before the terminating NUL of the array.
    const char16_t alphabet[] = u"\";\r\n a\"; ";
    // A fixed seed, so every run draws the same texts.
    std::mt19937 random(14);
    std::uniform_int_distribution<int> length(0, 60);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 2);
    // Maps CR LF and lone CR to LF, so texts can be compared whatever their line ends.
    const auto normalized = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text.append(QChar(alphabet[pick(random)]));
        const CsvLines lines(text);
        const QList<int> alone = aloneLines(lines);
        QStringList texts;
        int expectedNumber = 1;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const QString line = lines.text(index).toString();
            const int number = lines.number(index);
            texts.append(line);
            EXPECT_EQ(number, expectedNumber) << text.toStdString();
            // The line breaks inside one record, counted after normalizing.
            const int breaks = static_cast<int>(normalized(line).count(u'\n'));
            // A record read line by line must not hold a line break.
            EXPECT_FALSE(alone.contains(number) && breaks > 0);
            // The next record must start just after this one's last line, so no line number is
            // skipped or repeated.
            expectedNumber = number + breaks + 1;
        }
        QString source = normalized(text);
        // A trailing line end adds no line, so it is dropped before comparing.
        if (source.endsWith(u'\n'))
            source.chop(1);
        // Rejoining the records with LF must give back the whole text: nothing lost, nothing
        // added.
        ASSERT_EQ(normalized(texts.join(u'\n')).toStdString(), source.toStdString());

        TFDBData records;
        QList<int> rejected;
        FieldMapping all = UnmappedFields();
        // Fields are spread over columns 0 to 3 in turn, so every field reads from some column.
        for (int field = 0; field < kRecipientFieldCount; ++field)
            all[static_cast<size_t>(field)] = field % 4;
        const CsvReadResult result = ReadImportRecords(lines, records, all, nullptr, rejected);
        // Whatever the text, the read gives records or none, never a failure.
        EXPECT_NE(result, CsvReadResult::Failed);
        for (const TRecipientMailData& record : records) {
            for (int field = 0; field < kRecipientFieldCount; ++field)
                EXPECT_FALSE(record.text(field).contains(u'\n') || record.text(field).contains(u'\r'));
        }
    }
}
