#include "addressbook/CsvReading.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tuple>

namespace {

// Where the export puts the e-mail address: a column titled so, first, in the middle or last, or
// one titled "Kontakt" beside a column "Mailing erlaubt".
enum class EmailAt { First, Middle, Last, Absent };

struct ExportKind {
    bool quoteAll;        // every text cell quoted, or only those that need it
    const char* encoding; // as Python names it
    bool crlf;
    EmailAt email;
};

QStringList titlesFor(EmailAt email)
{
    switch (email) {
    case EmailAt::First:
        return {QStringLiteral("E-Mail"), QStringLiteral("Anrede"), QStringLiteral("Vorname"),
                QStringLiteral("Name"),   QStringLiteral("Firma"),  QStringLiteral("Notiz")};
    case EmailAt::Middle:
        return {QStringLiteral("Anrede"), QStringLiteral("Vorname"), QStringLiteral("Name"),
                QStringLiteral("E-Mail"), QStringLiteral("Firma"),   QStringLiteral("Notiz")};
    case EmailAt::Last:
        return {QStringLiteral("Anrede"), QStringLiteral("Vorname"), QStringLiteral("Name"),
                QStringLiteral("Firma"),  QStringLiteral("Notiz"),   QStringLiteral("E-Mail")};
    case EmailAt::Absent:
        return {QStringLiteral("Anrede"),          QStringLiteral("Vorname"), QStringLiteral("Name"),
                QStringLiteral("Mailing erlaubt"), QStringLiteral("Firma"),   QStringLiteral("Notiz"),
                QStringLiteral("Kontakt")};
    }
    return {};
}

// One row by title; columns the export has but the row does not name stay empty.
using Row = QHash<QString, QString>;

QString emailTitle(EmailAt email)
{
    return email == EmailAt::Absent ? QStringLiteral("Kontakt") : QStringLiteral("E-Mail");
}

// The rows of the sheet: notes that hold a list of exactly the title's number of addresses, a
// pasted record of the file's own form, ";" in every position, quotes and line breaks.
QList<Row> sheetRows(const QStringList& titles, EmailAt email)
{
    const QString mail = emailTitle(email);
    QStringList copies;
    for (qsizetype i = 1; i <= titles.size(); ++i)
        copies.append(QStringLiteral("kopie%1@kunde-verteiler.de").arg(i));
    QStringList pasted;
    for (const QString& title : titles)
        pasted.append(title == mail ? QStringLiteral("max.muster@alt-firma.de") : QStringLiteral("Muster"));
    return {
        {{QStringLiteral("Anrede"), QStringLiteral("Herr")},
         {QStringLiteral("Vorname"), QStringLiteral("Jürgen")},
         {QStringLiteral("Name"), QStringLiteral("Müller")},
         {mail, QStringLiteral("mueller@example.de")},
         {QStringLiteral("Firma"), QStringLiteral("Bäckerei Müller")}},
        {{QStringLiteral("Anrede"), QStringLiteral("Herr")},
         {QStringLiteral("Name"), QStringLiteral("Kunde5")},
         {mail, QStringLiteral("kunde5@example.de")},
         {QStringLiteral("Firma"), QStringLiteral("Firma 5 GmbH")},
         {QStringLiteral("Notiz"),
          QStringLiteral("Kopien an:\n") + copies.join(QStringLiteral("; ")) + QStringLiteral("\nEnde")}},
        {{QStringLiteral("Anrede"), QStringLiteral("Frau")},
         {QStringLiteral("Name"), QStringLiteral("Neu")},
         {mail, QStringLiteral("neu@example.de")},
         {QStringLiteral("Notiz"),
          QStringLiteral("Alter Eintrag:\n") + pasted.join(u';') + QStringLiteral("\nbitte nicht mehr verwenden")}},
        {{QStringLiteral("Anrede"), QStringLiteral(";")},
         {QStringLiteral("Vorname"), QStringLiteral(";Anfang")},
         {QStringLiteral("Name"), QStringLiteral("Ende;")},
         {mail, QStringLiteral("semi@example.de")},
         {QStringLiteral("Firma"), QStringLiteral("Mitte;Teil")},
         {QStringLiteral("Notiz"), QStringLiteral(";;;;;;")},
         {QStringLiteral("Mailing erlaubt"), QStringLiteral("ja;nein")}},
        {{QStringLiteral("Name"), QStringLiteral("Weiß")},
         {mail, QStringLiteral("weiss@example.de")},
         {QStringLiteral("Firma"), QStringLiteral("\"Nord\" Baumschule")},
         {QStringLiteral("Notiz"), QStringLiteral("Monitor 24\"\n\n\"Zitat\"; Ende \"")}},
        {{QStringLiteral("Name"), QStringLiteral("Block")},
         {mail, QStringLiteral("block@example.de")},
         {QStringLiteral("Firma"), QStringLiteral("Groß & Söhne\nWerk 2\n2. Stock")},
         {QStringLiteral("Notiz"), QStringLiteral("info@example.de\nTel. 0911 1")}},
        {{QStringLiteral("Name"), QStringLiteral("Leer")}},
        {{QStringLiteral("Vorname"), QStringLiteral("Ida")},
         {QStringLiteral("Name"), QStringLiteral("Letzt")},
         {mail, QStringLiteral("letzt@example.de")},
         {QStringLiteral("Notiz"), QStringLiteral("kurz")}},
    };
}

// A cell as a spreadsheet program writes it: quoted when asked to or when it holds a separator,
// a quote or a line break; inner quotes doubled; an empty cell written as nothing.
QString cell(const QString& value, bool quoteAll)
{
    if (value.isEmpty())
        return value;
    const bool needs = value.contains(u';') || value.contains(u'"') || value.contains(u'\n');
    if (!quoteAll && !needs)
        return value;
    return u'"' + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QByteArray exportBytes(const ExportKind& kind)
{
    const QStringList titles = titlesFor(kind.email);
    const QString eol = kind.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList cells;
    for (const QString& title : titles)
        cells.append(cell(title, kind.quoteAll));
    QString text = cells.join(u';') + eol;
    for (const Row& row : sheetRows(titles, kind.email)) {
        cells.clear();
        for (const QString& title : titles)
            cells.append(cell(row.value(title), kind.quoteAll));
        text += cells.join(u';') + eol;
    }
    if (QByteArray(kind.encoding) == "cp1252")
        return TextCodec::toWindows1252(text);
    const QByteArray utf8 = text.toUtf8();
    return QByteArray(kind.encoding) == "utf-8-sig" ? QByteArrayLiteral("\xEF\xBB\xBF") + utf8 : utf8;
}

FieldMapping mappingFor(EmailAt email)
{
    const QStringList titles = titlesFor(email);
    FieldMapping mapping = UnmappedFields();
    const std::pair<RecipientField, QString> fields[] = {
        {RecipientField::Anrede, QStringLiteral("Anrede")},       {RecipientField::Vorname, QStringLiteral("Vorname")},
        {RecipientField::Name, QStringLiteral("Name")},           {RecipientField::Firma, QStringLiteral("Firma")},
        {RecipientField::BFormel, QStringLiteral("Notiz")},       {RecipientField::Email, emailTitle(email)},
        {RecipientField::Land, QStringLiteral("Mailing erlaubt")}};
    for (const auto& [field, title] : fields)
        mapping[static_cast<size_t>(field)] = static_cast<int>(titles.indexOf(title));
    return mapping;
}

// The records of each file as Python's csv module reads them, stored by the import's rules.
QJsonArray pythonRecords(const FieldMapping& mapping, const QStringList& files)
{
    QJsonArray columns;
    for (const int column : mapping)
        columns.append(column);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(KUB_TEST_TOOLS "/csv_records.py"),
                             QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact))} +
                     files);
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

// Spreadsheet exports of every kind: the records equal those of Python's csv module over the
// same bytes, whatever the notes hold and wherever the e-mail column is.
TEST(CsvPythonReading, ExportsGiveTheRecordsOfPythonsCsvModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const EmailAt email : {EmailAt::First, EmailAt::Middle, EmailAt::Last, EmailAt::Absent}) {
        QList<ExportKind> kinds;
        QStringList files;
        for (const bool quoteAll : {true, false}) {
            for (const char* encoding : {"utf-8", "utf-8-sig", "cp1252"}) {
                for (const bool crlf : {false, true}) {
                    const ExportKind kind{quoteAll, encoding, crlf, email};
                    const QString path = dir.filePath(QStringLiteral("export%1.csv").arg(files.size()));
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(exportBytes(kind));
                    file.close();
                    kinds.append(kind);
                    files.append(path + u':' + QString::fromLatin1(encoding));
                }
            }
        }
        const FieldMapping mapping = mappingFor(email);
        const QJsonArray expected = pythonRecords(mapping, files);
        ASSERT_EQ(expected.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const ExportKind& kind = kinds.at(i);
            SCOPED_TRACE(testing::Message() << "e-mail column " << static_cast<int>(email) << ", "
                                            << (kind.quoteAll ? "all quoted" : "quoted where needed") << ", "
                                            << kind.encoding << (kind.crlf ? ", CR LF" : ", LF"));
            const CsvLines lines = LoadCsvFile(files.at(i).section(u':', 0, -2));
            TFDBData records;
            QList<int> rejected;
            ASSERT_EQ(ReadImportRecords(lines, records, mapping, nullptr, rejected), CsvReadResult::Records);
            EXPECT_TRUE(rejected.isEmpty());
            const QJsonArray want = expected.at(i).toArray();
            ASSERT_EQ(records.size(), want.size());
            for (qsizetype r = 0; r < records.size(); ++r) {
                const QJsonArray fields = want.at(r).toArray();
                for (int field = 0; field < kRecipientFieldCount; ++field)
                    EXPECT_EQ(records.at(r).text(field), fields.at(field).toString()) << "record " << r + 1;
            }
            // Nothing in a well-formed export is read line by line.
            for (const CsvQuoteNote& note : lines.quoteNotes()) {
                EXPECT_NE(note.outcome, QuoteOutcome::NotClosed);
                EXPECT_NE(note.outcome, QuoteOutcome::TooManyFields);
            }
        }
    }
}

// A Calc export whose first column is a note: its records equal Python's, and of its notes only
// the one with a line of the title's number of addresses is doubted, not the ones whose last
// line's ";" adds to the record behind it or that hold a line of separators only.
TEST(CsvPythonReading, ANoteInTheFirstColumnIsDoubtedOnlyForALineLikeARecord)
{
    const QString path = QStringLiteral(KUB_TEST_FIXTURES "/addressbook/calc-note-first.csv");
    FieldMapping mapping = UnmappedFields();
    mapping[static_cast<size_t>(RecipientField::BFormel)] = 0;
    mapping[static_cast<size_t>(RecipientField::Name)] = 1;
    mapping[static_cast<size_t>(RecipientField::Email)] = 2;
    const QJsonArray expected = pythonRecords(mapping, {path + QStringLiteral(":utf-8")});
    ASSERT_EQ(expected.size(), 1);
    const QJsonArray want = expected.at(0).toArray();

    const CsvLines lines = LoadCsvFile(path);
    TFDBData records;
    QList<int> rejected;
    ASSERT_EQ(ReadImportRecords(lines, records, mapping, nullptr, rejected), CsvReadResult::Records);
    ASSERT_EQ(records.size(), want.size());
    for (qsizetype r = 0; r < records.size(); ++r) {
        for (int field = 0; field < kRecipientFieldCount; ++field)
            EXPECT_EQ(records.at(r).text(field), want.at(r).toArray().at(field).toString()) << "record " << r + 1;
    }
    // Per note: the line it starts on, what it tells, the lines that would be records.
    QList<std::tuple<int, QuoteOutcome, QList<int>>> notes;
    for (const CsvQuoteNote& note : lines.quoteNotes())
        notes.append({note.line, note.outcome, note.ownRecords});
    const QList<std::tuple<int, QuoteOutcome, QList<int>>> told{
        {2, QuoteOutcome::Joined, {}}, {4, QuoteOutcome::RecordLines, {5}}, {7, QuoteOutcome::Joined, {}}};
    EXPECT_EQ(notes, told);
}
