/*
 * Drives the address-book import dialog and its check dialog through their own widgets and
 * actions, and checks what the user would see. The fixture builds the import form over an empty
 * record list. It hands the form a file chooser that returns whatever path the test last put in
 * `chosen`, and a MessageBoxRecorder captures every message box. In the form, LV1 lists the chosen
 * file's column titles and LV2 the fields still free. LV3 lists the mappings made so far, and each
 * one moves a title out of LV1 and a field out of LV2. Enabled states are read only after
 * updateCommands has refreshed them, and records are checked only after ImpStart has run.
 */
#include "addressbook/ImpCheckForm.h"
#include "addressbook/ImpForm.h"
#include "desktop/MessageBoxes.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Joins the column-0 texts of the top-level items with "|", so a whole list's content and order
// compare as one string; an empty list gives an empty string.
QString captions(const QTreeWidget* list)
{
    QStringList shown;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        shown.append(list->topLevelItem(row)->text(0));
    return shown.join(u'|');
}

void select(QTreeWidget* list, const QString& caption)
{
    // Exact matching is required, so a caption that is missing or appears twice fails the test
    // instead of picking the wrong row.
    const QList<QTreeWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    list->setCurrentItem(found.first());
}

// Members are built in declaration order, so env, boxes, records and chosen all exist before form,
// which refers to records and captures this; the constructor body runs after that, so the registry
// is written once the form exists but before it is shown.
class ImportDialog : public ::testing::Test {
public:
    ImportDialog()
    {
        env.writeStandardRegistry();
        form.show();
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // The file lands under the test environment's root; opening with WriteOnly truncates any
        // earlier file of the same name, so a test can rewrite a name it used before.
        const QString path = env.root() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Maps a column onto a field as the user does it: select both, then "Zuordnen".
    void map(const QString& column, const QString& field)
    {
        select(form.LV1, column);
        select(form.LV2, field);
        // The enabled state of Zuordng is read right after updateCommands, so it reflects the two
        // selections just made.
        form.updateCommands();
        ASSERT_TRUE(form.Zuordng->isEnabled());
        // Triggering the action stands for the click; the mapping is then visible in LV1, LV2 and
        // LV3.
        form.Zuordng->trigger();
    }

    void start()
    {
        // ImpStart is enabled only when updateCommands finds something to import, which is
        // asserted before triggering so a disabled start fails loudly.
        form.updateCommands();
        ASSERT_TRUE(form.ImpStart->isEnabled());
        form.ImpStart->trigger();
    }

    TestEnvironment env;
    MessageBoxRecorder boxes;
    // The form writes the imported records into this list; the tests read it after start.
    TFDBData records;
    // The path returned by the file chooser; left empty it stands for a cancelled choice, which
    // keeps the current file and mappings.
    QString chosen;
    // The second argument appears in Label2; the chooser ignores its parent and text arguments and
    // only returns chosen.
    TImpForm form{records, QStringLiteral("Zeitung Nord"), [this](QWidget*, const QString&) { return chosen; }};
};

// The LV2 captions, sorted, when no field is mapped yet.
const QString kAllFields = QStringLiteral("Adresszusatz|Anrede|Begrüßungsformel|Email|Fax|Firma|Firmenzusatz|Land|"
                                          "Name|Ort|PLZ|Strasse|Telefon|Titel|Vorname");

// The texts of one column of a view, row by row, joined by "|".
QString shownColumn(const QAbstractItemView* view, int column)
{
    // Reads through the model instead of the view's items, so it works for any item view,
    // including the check dialog's list.
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        shown.append(view->model()->index(row, column).data().toString());
    return shown.join(u'|');
}

} // namespace

TEST_F(ImportDialog, OpensWithoutFileAndAllFieldsSortedAndNothingToStart)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import  -  Dateiauswahl und Feldzuordnung"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Zeitung Nord"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));
    EXPECT_EQ(captions(form.LV2), kAllFields);
    form.updateCommands();
    EXPECT_FALSE(form.Zuordng->isEnabled());
    EXPECT_FALSE(form.DelZuordng->isEnabled());
    EXPECT_FALSE(form.ImpStart->isEnabled());
}

TEST_F(ImportDialog, MappingMovesBothSidesAndUndoRestoresThemExactly)
{
    // Upper-case ".CSV" and CRLF line ends are accepted; the titles appear in LV1 sorted, not in
    // file order.
    chosen = writeFile(QStringLiteral("a.CSV"), "Zuname;E-Mail;Alt --> Neu\r\nx;y;z\r\n");
    form.FlatSpeedButton3Click();
    EXPECT_EQ(captions(form.LV1), QStringLiteral("Alt --> Neu|E-Mail|Zuname"));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    map(QStringLiteral("Alt --> Neu"), QStringLiteral("Ort"));
    map(QStringLiteral("E-Mail"), QStringLiteral("Email"));
    EXPECT_EQ(captions(form.LV1), QStringLiteral("Zuname"));
    // Bars on both sides match only the whole caption, and Ort sits between other fields in
    // kAllFields, so this proves Ort left LV2.
    EXPECT_FALSE(captions(form.LV2).contains(QStringLiteral("|Ort|")));
    // An LV3 caption is the column title, " --> ", and the field, so a title already holding the
    // arrow yields two arrows.
    EXPECT_EQ(captions(form.LV3), QStringLiteral("Alt --> Neu --> Ort|E-Mail --> Email"));
    form.updateCommands();
    EXPECT_TRUE(form.ImpStart->isEnabled());

    // A title holding the arrow itself comes back whole.
    select(form.LV3, QStringLiteral("Alt --> Neu --> Ort"));
    form.updateCommands();
    ASSERT_TRUE(form.DelZuordng->isEnabled());
    form.DelZuordng->trigger();
    // The restored title is sorted back into LV1 and the field back into LV2.
    EXPECT_EQ(captions(form.LV1), QStringLiteral("Alt --> Neu|Zuname"));
    EXPECT_TRUE(captions(form.LV2).contains(QStringLiteral("|Ort|")));

    // The last column mapped leaves nothing to map.
    map(QStringLiteral("Zuname"), QStringLiteral("Name"));
    map(QStringLiteral("Alt --> Neu"), QStringLiteral("Ort"));
    // With every title mapped LV1 is empty, and Zuordng then stays disabled.
    EXPECT_EQ(form.LV1->topLevelItemCount(), 0);
    form.updateCommands();
    EXPECT_FALSE(form.Zuordng->isEnabled());
}

TEST_F(ImportDialog, ChoosingAnotherFileStartsOverAndCancellingKeepsEverything)
{
    chosen = writeFile(QStringLiteral("a.csv"), "Name;Email\nx;y\n");
    form.FlatSpeedButton3Click();
    map(QStringLiteral("Email"), QStringLiteral("Email"));

    // With chosen empty the chooser reports a cancel, and the earlier mapping must survive.
    chosen.clear();
    form.FlatSpeedButton3Click();
    EXPECT_EQ(captions(form.LV3), QStringLiteral("Email --> Email"));

    chosen = writeFile(QStringLiteral("b.csv"), "Ort;Mail\n");
    // A new file clears LV3 and returns every field to LV2.
    form.FlatSpeedButton3Click();
    EXPECT_EQ(captions(form.LV1), QStringLiteral("Mail|Ort"));
    EXPECT_EQ(captions(form.LV2), kAllFields);
    EXPECT_EQ(form.LV3->topLevelItemCount(), 0);
}

TEST_F(ImportDialog, HeaderFailuresShowTheirBoxAndResetTheLabel)
{
    // Never written, so opening it fails at the read.
    const QString unreadable = env.root() + QStringLiteral("/fehlt.csv");
    const QString wrongFormat =
        QStringLiteral("hat entweder nicht das richtige Datenformat, enthält nicht das richtige Trennzeichen oder "
                       "\r\ndie Spaltentitel wurden nicht in der ersten Zeile gesetzt!");
    // Each case pairs a file with the tail of its error box; the fixed head names the file between
    // CRLF pairs.
    const struct {
        QString path;
        QString box;
    } cases[] = {
        {writeFile(QStringLiteral("leer.csv"), ""), QStringLiteral("enthält keine Daten!")},
        {writeFile(QStringLiteral("erste.csv"), "\r\nName;Email\r\nx;y\r\n"), wrongFormat},
        // Binary files, and text with a NUL anywhere.
        {writeFile(QStringLiteral("nul.csv"), QByteArrayLiteral("\0Name;Email\n")), wrongFormat},
        {writeFile(QStringLiteral("mitte.csv"), QByteArrayLiteral("Name;Email\nA;a@x\nB;b\0@x\nC;c@x\n")), wrongFormat},
        {writeFile(QStringLiteral("bild.csv"), QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR")), wrongFormat},
        {writeFile(QStringLiteral("breit.csv"), QByteArray(kMaxCsvColumns, ';') + "\nx\n"), wrongFormat},
    };
    // After each failure the label falls back to the no-file text and LV1 stays empty.
    for (const auto& c : cases) {
        boxes.clear();
        form.openFile(c.path);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().text,
                  QStringLiteral("Die ausgewählte Datei \r\n\r\n") + c.path + QStringLiteral("\r\n\r\n") + c.box);
        EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Error);
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));
        EXPECT_EQ(form.LV1->topLevelItemCount(), 0);
    }
    boxes.clear();
    form.openFile(unreadable);
    ASSERT_EQ(boxes.texts().size(), 1);
    // Only the prefix is checked, since the rest of this read error's text is not fixed here.
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("#433 ")));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));

    // Another extension is not read and not reported.
    boxes.clear();
    form.openFile(writeFile(QStringLiteral("daten.txt"), "Name;Email\n"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(form.LV1->topLevelItemCount(), 0);
    // A file of another extension is neither listed nor reported, yet the label no longer shows
    // the no-file text.
    EXPECT_NE(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));
}

// A file that is not ";"-separated says so and lists no column; "sep=;" declares the separator
// read, and its titles follow.
TEST_F(ImportDialog, AFileWithAnotherSeparatorSaysSo)
{
    const QString tabs = QStringLiteral("trennt die Felder offenbar durch Tabulatoren. Importiert werden Dateien, "
                                        "deren Felder durch Semikolons (\u201e;\u201c) getrennt sind.");
    const QString commas = QStringLiteral("trennt die Felder offenbar durch Kommas. Importiert werden Dateien, deren "
                                          "Felder durch Semikolons (\u201e;\u201c) getrennt sind.");
    // An empty box means the file must be read without any message and LV1 must show titles,
    // sorted and joined by "|".
    const struct {
        const char* name;
        QByteArray bytes;
        QString box;    // empty: read
        QString titles; // sorted
    } cases[] = {
        {"tabs.csv", "\"Anrede\"\t\"Name\"\t\"E-Mail\"\n\"Herr\"\t\"Meier\"\t\"m@example.org\"\n", tabs, {}},
        {"kommas.csv", "Anrede,Name,E-Mail\r\nHerr,Meier,m@example.org\r\n", commas, {}},
        {"sep-komma.csv", "sep=,\r\nAnrede,Name,E-Mail\r\nHerr,Meier,m@example.org\r\n", commas, {}},
        {"sep-strich.csv",
         "sep=|\r\nAnrede|Name\r\n",
         QStringLiteral("trennt die Felder offenbar durch das Zeichen \u201e|\u201c. Importiert werden Dateien, deren "
                        "Felder durch Semikolons (\u201e;\u201c) getrennt sind."),
         {}},
        {"sep-semikolon.csv",
         "sep=;\r\nAnrede;Name;E-Mail\r\nHerr;Meier;m@example.org\r\n",
         {},
         QStringLiteral("Anrede|E-Mail|Name")},
        {"bom-sep.csv", "\xEF\xBB\xBFsep=;\nAnrede;\"E-Mail\";;\n", {}, QStringLiteral("||Anrede|E-Mail")},
        {"eine-spalte.csv", "E-Mail\nm@example.org\n", {}, QStringLiteral("E-Mail")},
        // A title of its own with a comma or a tab: the data lines hold none.
        {"privat.csv", "E-Mail, privat\nm@example.org\nk@example.org\n", {}, QStringLiteral("E-Mail, privat")},
        {"privat-tab.csv", "E-Mail\tprivat\nm@example.org\n", {}, QStringLiteral("E-Mail\tprivat")},
        // "sep=" whose ";" a spreadsheet dropped, and a declaration with a blank behind it.
        {"sep-leer.csv", "sep=\r\nAnrede;Name\r\nHerr;Meier\r\n", {}, QStringLiteral("Anrede|Name")},
        {"sep-blank.csv", "sep=; \r\nAnrede;Name\r\nHerr;Meier\r\n", {}, QStringLiteral("Anrede|Name")},
        // A sheet whose first row is empty.
        {"leere-zeile.csv",
         ";;;;;;\r\nHerr;Max;Muster;Firma;Ort;m@example.org;x\r\n",
         QStringLiteral("enthält in der ersten Zeile keine Spaltentitel: Die Zeile besteht nur aus Trennzeichen. Die "
                        "Spaltentitel müssen in der ersten Zeile stehen."),
         {}},
    };
    // SCOPED_TRACE puts the file name into every failure raised inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const QString path = writeFile(QString::fromUtf8(c.name), c.bytes);
        form.openFile(path);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join(u'\n').toStdString();
            EXPECT_EQ(captions(form.LV1), c.titles);
            continue;
        }
        // A refused file must leave nothing to start.
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Error);
        const QString expected =
            QStringLiteral("Die ausgewählte Datei \r\n\r\n") + path + QStringLiteral("\r\n\r\n") + c.box;
        EXPECT_EQ(boxes.texts().first().toStdString(), expected.toStdString());
        EXPECT_EQ(form.LV1->topLevelItemCount(), 0);
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));
        form.updateCommands();
        EXPECT_FALSE(form.ImpStart->isEnabled());
    }
}

TEST_F(ImportDialog, ListsTheTitlesOfUtf16FilesAndOf255Columns)
{
    // "Name;Łódź"
    const QByteArray utf16le = QByteArrayLiteral("\xFF\xFE"
                                                 "N\0a\0m\0e\0;\0"
                                                 "\x41\x01"
                                                 "\xF3\0"
                                                 "d\0"
                                                 "\x7A\x01"
                                                 "\n\0");
    form.openFile(writeFile(QStringLiteral("unicode.csv"), utf16le));
    // Both titles are read from the UTF-16 LE bytes; the recorded boxes are printed if the count
    // is off.
    EXPECT_EQ(form.LV1->topLevelItemCount(), 2) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(form.LV1->findItems(QStringLiteral("\u0141\u00f3d\u017a"), Qt::MatchExactly).size(), 1);

    QByteArrayList titles;
    // Titles "Spalte 1" up to "Spalte kMaxCsvColumns": exactly the limit, read without any box.
    for (int column = 1; column <= kMaxCsvColumns; ++column)
        titles.append("Spalte " + QByteArray::number(column));
    form.openFile(writeFile(QStringLiteral("breit.csv"), titles.join(';') + "\nx\n"));
    EXPECT_EQ(form.LV1->topLevelItemCount(), kMaxCsvColumns);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

// What happened around the quote is told by the preview, before anything is written; the read
// itself shows no box.
TEST_F(ImportDialog, AQuoteLeftOpenIsNotedForThePreviewWithItsLines)
{
    form.openFile(writeFile(QStringLiteral("zoll.csv"), "Name;Email\n\"Meier;meier@x.org\nSchulz;s@x.org\n"
                                                        "Monitor 27\";m@x.org;mehr;felder\n"));
    map(QStringLiteral("Email"), QStringLiteral("Email"));
    start();
    EXPECT_TRUE(form.Accepted);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].text(RecipientField::Email), QStringLiteral("meier@x.org"));
    EXPECT_EQ(records[2].text(RecipientField::Email), QStringLiteral("m@x.org"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(
        form.Notes().text.toStdString(),
        QStringLiteral("Bitte prüfen Sie die markierten Datensätze, bevor Sie importieren:\r\nDatensätze 1 "
                       "bis 3 (Zeilen 2 bis 4), Spalte „Name“: Bitte prüfen Sie die Anführungszeichen in Zeile 2: Das "
                       "Anführungszeichen am Anfang des Wertes wird erst in Zeile 4 geschlossen; als ein "
                       "Datensatz gelesen, hätte er mehr Felder als die Titelzeile, und die Zeilen 2 bis 4 "
                       "wurden jeweils für sich gelesen; ein Anführungszeichen, das kein Feld schließt, bleibt "
                       "im Wert.")
            .toStdString());
    // The tinted records are listed zero-based: records 1 to 3 become 0, 1, 2.
    EXPECT_EQ(form.Notes().records, (QList<qsizetype>{0, 1, 2}));
}

TEST_F(ImportDialog, AFileTooLargeForThisMachineIsRefusedBeforeItIsRead)
{
    // Sparse: the file takes no room on the disk, and reading it would take more than a gigabyte.
    const QString path = writeFile(QStringLiteral("gross.csv"), "Name;Email\n");
    // One byte over CsvFileSizeLimit() is enough to be refused; resizing extends the file without
    // writing data.
    ASSERT_TRUE(QFile::resize(path, CsvFileSizeLimit() + 1));
    form.openFile(path);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Error);
    const QString text = boxes.texts().first();
    // The sizes in megabytes are not compared, only the frame of the sentence around them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("#433 Die Datei ") + path + QStringLiteral(" ist ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" MB groß; importiert werden Dateien bis "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" MB."))) << text.toStdString();
    EXPECT_EQ(form.LV1->topLevelItemCount(), 0);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Keine Datei gewählt!"));
}

TEST_F(ImportDialog, AUtf16FileOfAnOddLengthIsReadWithAWarning)
{
    // "Name;Email" and "Meier;m@x.org" in UTF-16 LE, then a last byte that makes no character.
    QByteArray bytes = QByteArrayLiteral("\xFF\xFE");
    // Each ASCII character followed by a zero byte forms one UTF-16 LE code unit; the loop sees
    // only the literal's characters, not its terminating NUL.
    for (const char c : QByteArray("Name;Email\r\nMeier;m@x.org\r\n"))
        bytes += QByteArray(1, c) + QByteArray(1, '\0');
    // The one extra byte makes the length odd; the box is only a warning, and the whole rows
    // before that byte are still imported.
    const QString path = writeFile(QStringLiteral("unicode.csv"), bytes + "\r");
    form.openFile(path);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.texts().first(),
              QStringLiteral("Die ausgewählte Datei \r\n\r\n") + path +
                  QStringLiteral("\r\n\r\nist als UTF-16 gespeichert, hat aber eine ungerade Anzahl Bytes: Ihr letztes "
                                 "Byte ist kein ganzes Zeichen und wurde nicht gelesen."));
    map(QStringLiteral("Email"), QStringLiteral("Email"));
    map(QStringLiteral("Name"), QStringLiteral("Name"));
    start();
    EXPECT_TRUE(form.Accepted);
    // One record, because the title line is not a record.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text(RecipientField::Name), QStringLiteral("Meier"));
    EXPECT_EQ(records[0].text(RecipientField::Email), QStringLiteral("m@x.org"));
}

TEST_F(ImportDialog, AReadWithoutRecordsKeepsTheDialogOpenAndTheMappings)
{
    // The only data line is ";", two empty fields, so the read yields no record.
    form.openFile(writeFile(QStringLiteral("titel.csv"), "Name;Email\n;\n"));
    map(QStringLiteral("Email"), QStringLiteral("Email"));
    start();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Die Datei enthält keine Daten!")});
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Warning);
    EXPECT_FALSE(form.Accepted);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(captions(form.LV3), QStringLiteral("Email --> Email"));
    // The dialog stays open, the mapping stays in LV3, and no progress window is left behind.
    EXPECT_EQ(form.ProgressWindow(), nullptr);
}

TEST_F(ImportDialog, AnEmailOnlyMappingReadsRecordsAndCloses)
{
    // The second record's address is 60 "b" plus "@example.org", 72 characters in all; it is
    // rejected, and the warning names its file line, 3 counting the title line as 1.
    form.openFile(writeFile(QStringLiteral("mail.csv"),
                            "Name;Email\nA;a@example.org\nB;" + QByteArray(60, 'b') + "@example.org\n"));
    map(QStringLiteral("Email"), QStringLiteral("Email"));
    // A second start must not add the records again.
    records.append(TRecipientMailData());
    start();
    EXPECT_TRUE(form.Accepted);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].text(RecipientField::Email), QStringLiteral("a@example.org"));
    // Unmapped fields stay empty, except the greeting, which gets the default formula shown below.
    EXPECT_EQ(records[0].text(RecipientField::Name), QString());
    EXPECT_EQ(records[0].text(RecipientField::BFormel), QStringLiteral("Sehr geehrte(r)"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Warning);
    EXPECT_TRUE(boxes.texts().first().endsWith(QStringLiteral("Zeile 3")));
}

TEST_F(ImportDialog, TheFileDialogStartsInTheImportFolderThatExists)
{
    const QString configured = env.root() + QStringLiteral("/eigene");
    const QString besideProgram = env.homeFolder() + QStringLiteral("/Import");
    // The order traced below: the configured ImportPath if that folder exists, else the Import
    // folder under the home folder if it exists, else the home folder itself.
    EXPECT_EQ(TImpForm::startFolder(), env.homeFolder());
    ASSERT_TRUE(QDir().mkpath(besideProgram));
    EXPECT_EQ(TImpForm::startFolder(), besideProgram);
    env.writeStandardRegistry(QStringLiteral("\"ImportPath\"=\"%1\"\n").arg(configured));
    // A configured folder that does not exist yet is passed over.
    EXPECT_EQ(TImpForm::startFolder(), besideProgram);
    ASSERT_TRUE(QDir().mkpath(configured));
    EXPECT_EQ(TImpForm::startFolder(), configured);
}

TEST(ImportCheck, RowsInFileOrderAndUntickedRowsLeaveTheWrite)
{
    MessageBoxRecorder boxes;
    TFDBData records(3);
    const char16_t* firms[] = {u"Zeta", u"Alpha", u"Mitte"};
    for (int i = 0; i < 3; ++i) {
        records[i].setText(RecipientField::Firma, QString::fromUtf16(firms[i]));
        records[i].setText(RecipientField::Email, QStringLiteral("r%1@example.org").arg(i));
        records[i].Selected = true;
    }
    TImpCheckForm check;
    check.show();
    check.FillRows(records);
    QAbstractItemModel* rows = check.LV1->model();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->headerData(11, Qt::Horizontal), QStringLiteral("Email"));
    // The rows keep the order of the records, Zeta before Alpha, not sorted; column 0 shows the
    // company and column 11 the email.
    EXPECT_EQ(shownColumn(check.LV1, 0), QStringLiteral("Zeta|Alpha|Mitte"));
    EXPECT_EQ(rows->index(1, 11).data(), QStringLiteral("r1@example.org"));
    // The check box in column 0 starts from the record's Selected flag.
    EXPECT_EQ(rows->index(1, 0).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_FALSE(check.NoteText->isVisible());
    ASSERT_TRUE(rows->setData(rows->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));

    // "No" keeps the dialog open; "Yes" confirms.
    boxes.answerNext(MsgAnswer::No);
    check.updateCommands();
    ASSERT_TRUE(check.ImpCheckOK->isEnabled());
    check.ImpCheckOK->trigger();
    EXPECT_FALSE(check.Confirmed);
    EXPECT_TRUE(check.isVisible());
    boxes.answerNext(MsgAnswer::Yes);
    check.ImpCheckOK->trigger();
    EXPECT_TRUE(check.Confirmed);
    EXPECT_EQ(boxes.boxes().last().text,
              QStringLiteral("ACHTUNG!\r\n\r\nBeim Importieren werden alle bereits vorhandenen Empfänger der "
                             "Absenderfirma überschrieben!\r\nImport fortsetzen?"));
    EXPECT_EQ(boxes.boxes().last().buttons, MsgButtons::YesNo);

    // ApplyUnchecked copies the check boxes back: only the unticked record 1 loses Selected.
    check.ApplyUnchecked(records);
    EXPECT_TRUE(records[0].Selected);
    EXPECT_FALSE(records[1].Selected);
    EXPECT_TRUE(records[2].Selected);
}

// The notes stand above the list, and the rows of their records are tinted, the others not.
TEST(ImportCheck, NotesShowAboveTheListAndTintTheirRows)
{
    TFDBData records(3);
    TImpCheckForm check;
    check.show();
    check.FillRows(records);
    // Record 7 has no row among the three, so only rows 0 and 2 may be tinted.
    const ImportNotes notes{QStringLiteral("Bitte prüfen Sie ..."), {0, 2, 7}};
    check.ShowNotes(notes);
    EXPECT_TRUE(check.NoteText->isVisible());
    EXPECT_EQ(check.NoteText->toPlainText(), notes.text);
    QAbstractItemModel* rows = check.LV1->model();
    for (int row = 0; row < 3; ++row) {
        // Every seventh column is sampled to show the tint covers the row, not one cell.
        for (int column = 0; column < rows->columnCount(); column += 7)
            EXPECT_EQ(rows->index(row, column).data(Qt::BackgroundRole).isValid(), row != 1) << row << ':' << column;
    }
}

// Behind 25 notes over lines, a stray quote that joins the next lines into its value and a quote
// that swallows separators: the preview lists them first, names every record, and tints every
// row concerned, the 25 too.
TEST(ImportCheck, EveryDoubtedRecordIsNamedFirstAndTintedBehindManyNotes)
{
    QString text = QStringLiteral("Name;Email;Monitor;Notiz\r\n");
    for (int i = 1; i <= 25; ++i)
        text += QStringLiteral("Kunde%1;k%1@example.org;22 Zoll;\"Besuch\nRückruf\"\r\n").arg(i);
    text += QStringLiteral("Meier;meier@example.org;27 Zoll;\"Rückruf\r\nLang;lang@example.org;24 Zoll;kurz\r\n"
                           "Roth;roth@example.org;Monitor 24\"\r\n"
                           "\"Zur Linde;Vorname4;Monitor 24\";p4@example.org\r\n"
                           "Schulz;schulz@example.org;kein;kurz\r\n");
    const CsvLines lines(text);
    TFDBData records;
    QList<int> rejected;
    QList<int> recordLines;
    // Only Name (column 0) and Email (column 1) are mapped; every other field stays unmapped.
    FieldMapping mapping = UnmappedFields();
    mapping[static_cast<size_t>(RecipientField::Name)] = 0;
    mapping[static_cast<size_t>(RecipientField::Email)] = 1;
    // recordLines receives the file lines of each record, which QuoteNotes needs to name lines in
    // its notes.
    ASSERT_EQ(ReadImportRecords(lines, records, mapping, nullptr, rejected, &recordLines), CsvReadResult::Records);
    ASSERT_EQ(records.size(), 28);

    TImpCheckForm check;
    check.FillRows(records);
    check.ShowNotes(QuoteNotes(lines, recordLines));
    check.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
    EXPECT_TRUE(check.NoteText->isVisible());
    const QStringList shown = check.NoteText->toPlainText().split(u'\n');
    // One heading plus 27 notes: 25 for the customers and one each for records 26 and 27.
    ASSERT_EQ(shown.size(), 1 + 27);
    EXPECT_TRUE(shown.at(1).startsWith(
        QStringLiteral("Datensatz 26 (Zeilen 52 bis 54), Spalte „Notiz“: Bitte prüfen Sie die Anführungszeichen in "
                       "Zeile 52: Der Wert in Anführungszeichen reicht bis Zeile 54")))
        << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(2).startsWith(
        QStringLiteral("Datensatz 27 (Zeile 55), Spalte „Name“: Bitte prüfen Sie die Anführungszeichen in Zeile 55: "
                       "Der Datensatz hat weniger Felder als die Titelzeile")))
        << shown.at(2).toStdString();
    // The 25 line-spanning notes come after the doubted ones, so record 25 is last.
    EXPECT_TRUE(shown.at(27).startsWith(QStringLiteral("Datensatz 25 (Zeilen 50 bis 51), Spalte „Notiz“: ")));

    // Every row but the last is tinted; the doubted rows are shown when scrolled to.
    QAbstractItemModel* rows = check.LV1->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        EXPECT_EQ(rows->index(row, 4).data(Qt::BackgroundRole).isValid(), row != 27) << row;
    // Rows 25 and 26 are the doubted records; scrolling to each must bring its first cell into the
    // viewport.
    for (const int row : {25, 26}) {
        check.LV1->scrollTo(rows->index(row, 0));
        EXPECT_TRUE(check.LV1->viewport()->rect().intersects(check.LV1->visualRect(rows->index(row, 0)))) << row;
    }
}
