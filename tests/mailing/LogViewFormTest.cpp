/*
 * Checks TLogViewForm, the window that shows a send log. Loading decodes Windows-1252, or UTF-8
 * marked with a BOM, with CR LF line ends. A failed load raises one error box and keeps the log
 * shown before. The print button prints the shown log under its title, and long lines wrap to the
 * box's width. Each test writes its logs into a temporary folder, and message boxes go to a
 * recorder instead of the screen.
 */
#include "mailing/LogViewForm.h"

#include "LogPrintTestSupport.h"
#include "controls/TFlatSB.h"
#include "controls/TTACutLabel.h"
#include "desktop/MessageBoxes.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Per-test fixture: a fresh temporary folder for the logs, and a recorder that collects message
// boxes so tests can assert that none, or exactly one, appeared.
struct LogViewer : ::testing::Test {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(LogViewer, ShowsTheLogsTextAndASecondLogReplacesTheFirst)
{
    // Logs are Windows-1252 with CR LF; a UTF-8 log (with BOM) is read as such.
    WriteBytes(path("a.log"), "Absender: M\xfcller GmbH\r\nEmpf\xe4nger: 2\r\n");
    // The literal is split after \x9f because 'e' is a hex digit and would otherwise join the
    // escape.
    WriteBytes(path("b.log"), "\xef\xbb\xbfStra\xc3\x9f"
                              "e\r\nletzte Zeile");
    TLogViewForm viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Protokollansicht"));
    EXPECT_EQ(viewer.Label1->text(), QStringLiteral("Protokoll:"));
    EXPECT_TRUE(viewer.RE1->isReadOnly());

    ASSERT_TRUE(viewer.LoadLog(QStringLiteral("News 08.12.2026 #1"), path("a.log")));
    // Each CR LF becomes one line break, and the final line end stays as a trailing '\n'.
    EXPECT_EQ(viewer.RE1->toPlainText(), QStringLiteral("Absender: Müller GmbH\nEmpfänger: 2\n"));
    EXPECT_EQ(viewer.Label2->caption(), QStringLiteral("News 08.12.2026 #1"));
    EXPECT_EQ(viewer.shownLogTitle(), QStringLiteral("News 08.12.2026 #1"));

    ASSERT_TRUE(viewer.LoadLog(QStringLiteral("News 08.12.2026 #2"), path("b.log")));
    // Without a final line end there is no trailing '\n', and the BOM does not appear in the text.
    EXPECT_EQ(viewer.RE1->toPlainText(), QStringLiteral("Straße\nletzte Zeile"));
    EXPECT_EQ(viewer.shownLogTitle(), QStringLiteral("News 08.12.2026 #2"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(LogViewer, AnUnreadableLogIsReportedAndTheShownLogStays)
{
    WriteBytes(path("a.log"), "Zeile\r\n");
    // A folder named like a log: the path exists yet cannot be read as a file, which gives a
    // second failing case besides a missing file.
    QDir().mkpath(path("News_08122026_9.log"));
    TLogViewForm viewer;
    ASSERT_TRUE(viewer.LoadLog(QStringLiteral("News 08.12.2026 #1"), path("a.log")));
    for (const char* name : {"fehlt.log", "News_08122026_9.log"}) {
        boxes.clear();
        EXPECT_FALSE(viewer.LoadLog(QStringLiteral("anderes"), path(name))) << name;
        ASSERT_EQ(boxes.boxes().size(), 1) << name;
        // Only the start of the text is checked: the path, then a blank line.
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Datei ") + path(name) +
                                                QStringLiteral(" konnte nicht gelesen werden!\r\n\r\n")))
            << name;
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error) << name;
        EXPECT_EQ(viewer.RE1->toPlainText(), QStringLiteral("Zeile\n")) << name;
        EXPECT_EQ(viewer.shownLogTitle(), QStringLiteral("News 08.12.2026 #1")) << name;
    }
}

TEST_F(LogViewer, PrintButtonPrintsTheShownLogUnderItsTitle)
{
    WriteBytes(path("a.log"), "Verbindung zu mail.example.de hergestellt\r\nMail 1 gesendet\r\n");
    // Printing goes to this PDF, and the seams record the title offered to the print dialog.
    PdfChoiceSeams choice(path("out.pdf"));
    TLogViewForm viewer(choice.seams);
    ASSERT_TRUE(viewer.LoadLog(QStringLiteral("News 08.12.2026 #4"), path("a.log")));
    // FlatSB2 is the print button.
    viewer.FlatSB2->click();
    EXPECT_EQ(choice.dialogTitle, QStringLiteral("News 08.12.2026 #4"));
    const QString text = PdfText(path("out.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Protokoll: News 08.12.2026 #4")));
    EXPECT_TRUE(text.contains(QStringLiteral("Verbindung zu mail.example.de hergestellt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mail 1 gesendet")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A note longer than the box is wide wraps onto lines of its own, whole and readable without
// scrolling sideways: a click on it and End keep the view at its left edge.
TEST_F(LogViewer, LongLinesWrapAtTheBoxsWidth)
{
    // The literal is split after \xfc because 'f' is a hex digit and would otherwise join the
    // escape.
    const QByteArray note =
        "    Hinweis: Ob der Mailserver die Nachricht an \"anna.schaefer@example.de\" angenommen hat, "
        "ist nicht sicher: Auf ihr Ende kam keine passende Antwort. Sie gilt als nicht versendet "
        "und wird nicht noch einmal gesendet; bitte pr\xfc"
        "fen Sie beim Empf\xe4nger, ob sie angekommen ist.";
    WriteBytes(path("a.log"), "  Versenden der Nachricht an \"anna.schaefer@example.de\" ... fertig.\r\n" + note +
                                  "\r\n  Versenden der Nachricht an \"b@example.de\" ... fertig.\r\n");
    TLogViewForm viewer;
    ASSERT_TRUE(viewer.LoadLog(QStringLiteral("News 08.12.2026 #1"), path("a.log")));
    // Shown and exposed so that the layout has the real viewport width to wrap against.
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));

    // Block 0 is the first send line and block 1 is the note.
    const QTextBlock noteBlock = viewer.RE1->document()->findBlockByNumber(1);
    ASSERT_TRUE(noteBlock.text().startsWith(QStringLiteral("    Hinweis: Ob der Mailserver")));
    ASSERT_NE(noteBlock.layout(), nullptr);
    EXPECT_GT(noteBlock.layout()->lineCount(), 1);
    // Every line of the note fits the box's width.
    const int width = viewer.RE1->viewport()->width();
    for (int i = 0; i < noteBlock.layout()->lineCount(); ++i)
        EXPECT_LE(noteBlock.layout()->lineAt(i).naturalTextWidth(), width) << i;
    // A maximum of 0 means there is nothing to scroll sideways.
    EXPECT_EQ(viewer.RE1->horizontalScrollBar()->maximum(), 0);

    const QRect noteLine = viewer.RE1->cursorRect(QTextCursor(noteBlock));
    // Clicks the note's first line to put the cursor there; the key presses that follow must leave
    // the cursor on the note and the view unscrolled.
    QTest::mouseClick(viewer.RE1->viewport(), Qt::LeftButton, {}, noteLine.center());
    QTest::keyClick(viewer.RE1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(viewer.RE1, Qt::Key_Up);
    QTest::keyClick(viewer.RE1, Qt::Key_End);
    EXPECT_EQ(viewer.RE1->textCursor().block().blockNumber(), 1);
    EXPECT_EQ(viewer.RE1->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(viewer.RE1->horizontalScrollBar()->isVisible());
    // The text itself is as the file holds it: wrapping adds no line ends.
    EXPECT_EQ(viewer.RE1->document()->blockCount(), 4);
    // fromLatin1 matches the file's Windows-1252 here, since ü and ä have the same byte in both.
    EXPECT_EQ(viewer.RE1->toPlainText().split(u'\n').at(1), QString::fromLatin1(note));
}
