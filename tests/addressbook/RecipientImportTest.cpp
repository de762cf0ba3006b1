/*
 * Drives the recipient import of the address book screen end to end. Each test queues the user's
 * actions in the file dialog and the preview, then triggers the import. It then checks the message
 * boxes, the rows of sender 1, and that sender 2's rows are untouched. The fixture writes a small
 * CSV, opens the recipients frame with sender 1 chosen and snapshots both senders' rows. Steps
 * queued with readTheFile and check run in queue order as the import's dialogs appear, so they are
 * queued before EmpfFImp is triggered. A dialog with no step queued ends as cancelled, which the
 * cancel test uses.
 */
#include "addressbook/RecipientImport.h"

#include "ScreenTestSupport.h"
#include "addressbook/EmpfF.h"
#include "addressbook/ImpCheckForm.h"
#include "addressbook/ImpForm.h"
#include "platform/BusyGuard.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// One string per row holds these columns. Status and Send show what the import stores besides the
// mapped fields. BFormel shows the greeting, including the default an empty one gets.
const QString kRowsOfSender1 = QStringLiteral("SELECT Name,Email,Status,Send,BFormel FROM Adressen "
                                              "WHERE AbsenderID = 1 ORDER BY ID");
// Sender 2's rows are read with their IDs. If they were deleted and inserted again the IDs would
// differ, so equality shows the import touched only sender 1.
const QString kRowsOfSender2 = QStringLiteral("SELECT ID,Name FROM Adressen WHERE AbsenderID = 2 ORDER BY ID");

class RecipientImport : public ScreenFixture {
public:
    RecipientImport()
    {
        csv = db.env.root() + QStringLiteral("/neu.csv");
        QFile file(csv);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has a header and three records: Neu, then Ohne with an empty address and
        // greeting, then a second identical Neu. Tests can untick the duplicate (row 2) or every
        // row (0 to 2).
        file.write("Name;E-Mail;Gruss\r\nNeu;neu@example.org;Hallo\r\nOhne;;\r\nNeu;neu@example.org;Hallo\r\n");
        file.close();
        // The frame gets the script's runner, so the dialogs it opens are answered by the queued
        // steps.
        frame = std::make_unique<TEmpfFrame>(*dm, nullptr, script.runner());
        // FCB1Change runs before the sender list is searched. The loop then chooses the entry
        // whose ID is 1; if none has that ID, the combo stays as it was.
        frame->FCB1Change();
        frame->show();
        for (int i = 0; i < frame->SenderChoices().size(); ++i) {
            if (frame->SenderChoices().at(i).ID == 1)
                frame->FCB1->setCurrentIndex(i);
        }
        // The snapshots are taken after sender 1 is chosen. oldRowsOf1 holds three recipients, as
        // the label check in the failed-write test shows.
        oldRowsOf1 = db.rows(kRowsOfSender1);
        rowsOf2 = db.rows(kRowsOfSender2);
    }

    // Writes bytes as the file name in the test's folder; returns its path.
    QString writeCsv(const QString& name, const QByteArray& bytes)
    {
        // Truncate lets a test rewrite the same name between cases, as the loops over utf16.csv
        // and export.csv do.
        const QString path = db.env.root() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The user picks the file, maps name, address and salutation as far as the file lists them,
    // and starts the read.
    void readTheFile(const QString& path = {})
    {
        // The step is only queued here; it runs when the import form opens after EmpfFImp is
        // triggered. An empty path means the fixture's neu.csv.
        script.then<TImpForm>([this, path](TImpForm& form) {
            form.openFile(path.isEmpty() ? csv : path);
            const std::pair<const char*, const char*> pairs[] = {
                {"Name", "Name"}, {"E-Mail", "Email"}, {"Gruss", "Begrüßungsformel"}};
            for (const auto& [column, field] : pairs) {
                const QList<QTreeWidgetItem*> columns =
                    form.LV1->findItems(QString::fromUtf8(column), Qt::MatchExactly);
                // Columns absent from the file are skipped, so a file without Gruss gets only name
                // and address mapped. Each listed field must exist in LV2, since first() is taken
                // without a check.
                if (columns.isEmpty())
                    continue;
                form.LV1->setCurrentItem(columns.first());
                form.LV2->setCurrentItem(form.LV2->findItems(QString::fromUtf8(field), Qt::MatchExactly).first());
                // updateCommands refreshes the enabled actions for the current pair of selections
                // before Zuordng, and again before ImpStart.
                form.updateCommands();
                form.Zuordng->trigger();
            }
            form.updateCommands();
            form.ImpStart->trigger();
        });
    }

    // In the preview the rows in untick are unticked, then "Importieren" is answered with answer.
    void check(QList<int> untick, MsgAnswer answer)
    {
        // Unticking goes through the model's CheckStateRole, as a click would, with rows counted
        // from 0 in file order. The answer is primed before ImpCheckOK because the overwrite
        // question appears during that trigger.
        script.then<TImpCheckForm>([this, untick, answer](TImpCheckForm& form) {
            QAbstractItemModel* rows = form.LV1->model();
            for (int row : untick)
                rows->setData(rows->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
            boxes.answerNext(answer);
            form.updateCommands();
            form.ImpCheckOK->trigger();
        });
    }

    QString csv;
    QString oldRowsOf1;
    QString rowsOf2;
    // Each queued step is consumed by the next dialog of its type; the tests read shown as the
    // number of dialogs that appeared.
    DialogScript script;
    // Declared after script, so it is destroyed before script; keep this order, since the frame
    // was handed the script's runner.
    std::unique_ptr<TEmpfFrame> frame;
};

} // namespace

TEST_F(RecipientImport, ReplacesTheSendersRecipientsByTheTickedRecords)
{
    readTheFile();
    // Row 2 is the repeated Neu; unticking it leaves two records.
    check({2}, MsgAnswer::Yes);
    frame->EmpfFImp->trigger();
    // Two dialogs appeared: the import form and the preview.
    EXPECT_EQ(script.shown, 2);
    // Only the overwrite question was asked.
    EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    // Ohne had an empty greeting and is stored with "Sehr geehrte(r)". Both rows get Status 0 and
    // Send True, though the file has no such columns.
    EXPECT_EQ(db.rows(kRowsOfSender1).toStdString(), "Neu,neu@example.org,0,True,Hallo|Ohne,,0,True,Sehr geehrte(r)");
    EXPECT_EQ(db.rows(kRowsOfSender2), rowsOf2);
    // The list shows the new rows by name, and the count is current.
    EXPECT_EQ(gridRows(*frame->RxDBGrid1).count(u'|'), 1);
    EXPECT_EQ(frame->Label6->text(), QStringLiteral("2 Empfänger für ausgewählten Absender"));
    EXPECT_FALSE(dm->EmpfQuery.controlsDisabled());
}

TEST_F(RecipientImport, UntickingEveryRowEmptiesTheSender)
{
    readTheFile();
    // Rows 0 to 2 are all three records. With none ticked, the answer Yes still replaces sender
    // 1's rows, with nothing.
    check({0, 1, 2}, MsgAnswer::Yes);
    frame->EmpfFImp->trigger();
    EXPECT_EQ(db.rows(kRowsOfSender1), QString());
    EXPECT_EQ(db.rows(kRowsOfSender2), rowsOf2);
    EXPECT_EQ(frame->Label6->text(), QStringLiteral("Keine Empfänger für ausgewählten Absender"));
}

TEST_F(RecipientImport, CancellingOrAnsweringNoLeavesTheTableUntouched)
{
    // Cancel in the first dialog; Abbrechen in the preview; No and then Abbrechen.
    frame->EmpfFImp->trigger();
    readTheFile();
    frame->EmpfFImp->trigger();
    readTheFile();
    check({}, MsgAnswer::No);
    frame->EmpfFImp->trigger();
    // Five dialogs appear in all. The first trigger shows the import form alone. The second and
    // third each show the form and the preview.
    EXPECT_EQ(script.shown, 5);
    EXPECT_EQ(db.rows(kRowsOfSender1), oldRowsOf1);
}

TEST_F(RecipientImport, AFailedWriteKeepsTheOldRowsWhole)
{
    // Every INSERT into Adressen fails with a message containing "injected".
    failOn("INSERT", "Adressen");
    readTheFile();
    check({}, MsgAnswer::Yes);
    frame->EmpfFImp->trigger();
    ASSERT_EQ(boxes.texts().size(), 2); // the question, then the failure
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("#752 "))) << boxes.texts().last().toStdString();
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("injected")));
    // The rows equal the snapshot, so the removal of the old rows is undone together with the
    // failed insert.
    EXPECT_EQ(db.rows(kRowsOfSender1), oldRowsOf1);
    // The label counts the three old recipients again.
    EXPECT_EQ(frame->Label6->text(), QStringLiteral("3 Empfänger für ausgewählten Absender"));
    EXPECT_FALSE(dm->EmpfQuery.controlsDisabled());
}

TEST_F(RecipientImport, AFileWithANulIsRefusedAndTheOldRowsStay)
{
    QByteArray bytes = "Name;E-Mail;Gruss\r\n";
    for (int i = 1; i <= 10; ++i) {
        bytes += "Neu" + QByteArray::number(i) + ";neu" + QByteArray::number(i) + "@example.org;Hallo\r\n";
        // After record 5 is appended, size()-8 points at the ";" before "Hallo\r\n", which is 8
        // bytes. The NUL therefore lands between that record's address and its separator.
        if (i == 5)
            bytes.insert(bytes.size() - 8, '\0');
    }
    const QString path = writeCsv(QStringLiteral("nul.csv"), bytes);

    readTheFile(path);
    check({}, MsgAnswer::Yes);
    frame->EmpfFImp->trigger();
    // Only the import form appeared: the file is refused before the preview, so the queued check
    // step is never used.
    EXPECT_EQ(script.shown, 1);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("hat entweder nicht das richtige Datenformat")))
        << boxes.texts().first().toStdString();
    EXPECT_EQ(db.rows(kRowsOfSender1).toStdString(), oldRowsOf1.toStdString());
    EXPECT_EQ(db.rows(kRowsOfSender2), rowsOf2);
}

// UTF-16 that loses a character: an unpaired surrogate is refused and the sender's rows stay; an
// odd last byte is warned about and everything before it imported.
TEST_F(RecipientImport, Utf16ThatLosesCharactersIsRefusedOrWarnedAbout)
{
    // Writes the FF FE byte order mark, then each UTF-16 code unit low byte first. Surrogates are
    // not paired, so a lone 0xD800 stays unpaired.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes = QByteArrayLiteral("\xFF\xFE");
        for (const QChar c : text)
            bytes += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
        return bytes;
    };
    const QString content = QStringLiteral("Name;E-Mail;Gruss\r\nNeu;neu@example.org;Hallo\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
        QString box;
        MsgIcon icon;
        bool written;
    } cases[] = {
        {"an unpaired surrogate", utf16(content + QChar(0xD800) + QStringLiteral("x;y@example.org\r\n")),
         QStringLiteral("hat entweder nicht das richtige Datenformat, enthält nicht das richtige Trennzeichen oder "
                        "\r\ndie Spaltentitel wurden nicht in der ersten Zeile gesetzt!"),
         MsgIcon::Error, false},
        {"an odd last byte", utf16(content) + "x",
         QStringLiteral("ist als UTF-16 gespeichert, hat aber eine ungerade Anzahl Bytes: Ihr letztes Byte ist kein "
                        "ganzes Zeichen und wurde nicht gelesen."),
         MsgIcon::Warning, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const QString path = writeCsv(QStringLiteral("utf16.csv"), c.bytes);

        // before is read per case, because the second case changes sender 1's rows after the first
        // has run.
        const QString before = db.rows(kRowsOfSender1);
        readTheFile(path);
        // Only the odd-byte case reaches the preview, so the check step is queued only for it.
        if (c.written)
            check({}, MsgAnswer::Yes);
        frame->EmpfFImp->trigger();
        ASSERT_FALSE(boxes.boxes().isEmpty());
        // The first box is the refusal or the warning; in the written case the overwrite question
        // follows it.
        EXPECT_EQ(boxes.texts().first(),
                  QStringLiteral("Die ausgewählte Datei \r\n\r\n") + path + QStringLiteral("\r\n\r\n") + c.box);
        EXPECT_EQ(boxes.boxes().first().icon, c.icon);
        // The written case imports the one record that precedes the odd byte.
        EXPECT_EQ(db.rows(kRowsOfSender1).toStdString(),
                  c.written ? "Neu,neu@example.org,0,True,Hallo" : before.toStdString());
        EXPECT_EQ(db.rows(kRowsOfSender2), rowsOf2);
    }
}

// A file that is not ";"-separated is refused with its box before anything is written; "sep=;"
// is read. Spreadsheet exports as they are written.
TEST_F(RecipientImport, AFileWithAnotherSeparatorLeavesTheOldRows)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* box; // the box's end; empty: written
        std::string rows;
    } cases[] = {
        {"tab-separated, all text quoted",
         "\"Anrede\"\t\"Name\"\t\"E-Mail\"\n\"Herr\"\t\"Neu\"\t\"neu@example.org\"\n\"Frau\"\t\"Alt\"\t\"alt@example."
         "org\"\n",
         "durch Tabulatoren. Importiert werden Dateien, deren Felder durch Semikolons (\u201e;\u201c) getrennt sind.",
         {}},
        {"comma-separated",
         "Name,E-Mail,Gruss\r\nNeu,neu@example.org,Hallo\r\n",
         "durch Kommas. Importiert werden Dateien, deren Felder durch Semikolons (\u201e;\u201c) getrennt sind.",
         {}},
        {"sep=,",
         "sep=,\r\nName,E-Mail,Gruss\r\nNeu,neu@example.org,Hallo\r\n",
         "durch Kommas. Importiert werden Dateien, deren Felder durch Semikolons (\u201e;\u201c) getrennt sind.",
         {}},
        {"sep=;", "sep=;\r\nName;E-Mail;Gruss\r\nNeu;neu@example.org;Hallo\r\n", "",
         "Neu,neu@example.org,0,True,Hallo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const QString before = db.rows(kRowsOfSender1);
        const QString path = writeCsv(QStringLiteral("export.csv"), c.bytes);
        const QString box = QString::fromUtf8(c.box);
        readTheFile(path);
        // Only a case that is written reaches the preview and the question.
        if (box.isEmpty())
            check({}, MsgAnswer::Yes);
        frame->EmpfFImp->trigger();
        if (box.isEmpty()) {
            // The one box is the question, so the "sep=;" line is read neither as a record nor as
            // column titles.
            EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString(); // the question
            EXPECT_EQ(db.rows(kRowsOfSender1).toStdString(), c.rows);
        } else {
            ASSERT_FALSE(boxes.texts().isEmpty());
            // Refusals are matched by their end, which names the separator found. A declared
            // "sep=," is refused like a plain comma file.
            EXPECT_TRUE(boxes.texts().first().endsWith(box)) << boxes.texts().first().toStdString();
            EXPECT_EQ(db.rows(kRowsOfSender1).toStdString(), before.toStdString());
        }
        EXPECT_EQ(db.rows(kRowsOfSender2), rowsOf2);
    }
}

// A note over lines and a stray quote that joins the next lines into its value, as every CSV
// reader joins them: the preview names and tints both records, the doubted one first, before the
// question is asked. The user cancels and nothing is written; after mending the file every
// recipient is.
TEST_F(RecipientImport, ThePreviewNamesTheRecordsAroundQuotesBeforeTheWrite)
{
    QByteArray bytes =
        "Name;E-Mail;Gruss\r\nNotiz;notiz@example.org;\"Mo; Di\nSo\"\r\nErst;erst@example.org;\"Hallo\r\n";
    for (int i = 1; i <= 4; ++i)
        bytes += "Kunde" + QByteArray::number(i) + ";k" + QByteArray::number(i) + "@example.org;Hallo\r\n";
    bytes += "Zoll;zoll@example.org;24\"\r\nLetzt;letzt@example.org;x\r\n";
    const QString before = db.rows(QStringLiteral("SELECT Name FROM Adressen WHERE AbsenderID = 1 ORDER BY ID"));
    QString shownNotes;
    QList<bool> tinted;
    readTheFile(writeCsv(QStringLiteral("notiz.csv"), bytes));
    // Collects the note and the tint of column 1 for each record, then FlatSB2 leaves the preview
    // without writing.
    script.then<TImpCheckForm>([&](TImpCheckForm& form) {
        shownNotes = form.NoteText->toPlainText();
        for (int row = 0; row < form.LV1->model()->rowCount(); ++row)
            tinted.append(form.LV1->model()->index(row, 1).data(Qt::BackgroundRole).isValid());
        QTest::mouseClick(form.FlatSB2, Qt::LeftButton);
    });
    frame->EmpfFImp->trigger();
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Name FROM Adressen WHERE AbsenderID = 1 ORDER BY ID")), before);
    EXPECT_EQ(shownNotes.toStdString(),
              QStringLiteral("Bitte prüfen Sie die markierten Datensätze, bevor Sie importieren:\n"
                             "Datensatz 2 (Zeilen 4 bis 9), Spalte „Gruss“: Bitte prüfen Sie die Anführungszeichen in "
                             "Zeile 4: Der Wert in Anführungszeichen reicht bis Zeile 9 und wurde als ein Wert "
                             "gelesen, doch für sich gelesen wären die Zeilen 5, 6, 7, 8, 9 eigene Datensätze. Ist "
                             "das Anführungszeichen versehentlich gesetzt, brechen Sie ab und berichtigen Sie die "
                             "Datei.\n"
                             "Datensatz 1 (Zeilen 2 bis 3), Spalte „Gruss“: Ein Wert in Anführungszeichen reicht "
                             "über mehrere Zeilen; sie wurden als ein Wert gelesen.")
                  .toStdString());
    // Notiz and Erst are tinted; Letzt is not.
    EXPECT_EQ(tinted, (QList<bool>{true, true, false}));

    bytes.replace("\"Hallo\r\n", "Hallo\r\n");
    readTheFile(writeCsv(QStringLiteral("notiz.csv"), bytes));
    // The note is not read this time; the answer Yes covers the overwrite question.
    script.then<TImpCheckForm>([&](TImpCheckForm& form) {
        boxes.answerNext(MsgAnswer::Yes);
        form.updateCommands();
        form.ImpCheckOK->trigger();
    });
    frame->EmpfFImp->trigger();
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Name FROM Adressen WHERE AbsenderID = 1 ORDER BY ID")),
              QStringLiteral("Notiz|Erst|Kunde1|Kunde2|Kunde3|Kunde4|Zoll|Letzt"));
}

TEST_F(RecipientImport, WithoutAChosenSenderOrWhileBusyNothingOpens)
{
    // Index -1 chooses no sender, so the import warns and opens nothing.
    frame->FCB1->setCurrentIndex(-1);
    frame->EmpfFImpExecute();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Warning);
    EXPECT_TRUE(
        boxes.texts().first().startsWith(QStringLiteral("Die Absenderdaten konnten nicht ermittelt werden!\r\n")));
    EXPECT_TRUE(
        boxes.texts().first().endsWith(QStringLiteral("\"Bearbeiten / Absenderdaten\" einen neuen Absender hinzu.")));

    frame->FCB1->setCurrentIndex(0);
    boxes.clear();
    {
        // The block bounds the guard to this one call, which runs while "Datensicherung" is
        // reported as still running.
        BusyGuard backup(QStringLiteral("Datensicherung"));
        frame->EmpfFImpExecute();
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Der Vorgang \"Datensicherung\" läuft noch.\r\n"
                                                        "Bitte warten Sie, bis er abgeschlossen ist.")});
    // Neither call opened a dialog.
    EXPECT_EQ(script.shown, 0);
}
