/*
 * A fixed-size dialog that shows one log file read-only under its title and can print or close it.
 * LoadLog reads the whole file, decodes it and turns its line ends into LF before it fills the
 * text box. When reading fails, it shows an error and returns false, and the shown text and title
 * stay as they were. The print button prints the text box's document under the title of the last
 * log loaded, through the print seams given to the constructor. The dialog centres itself only the
 * first time it is shown.
 */
#include "mailing/LogViewForm.h"

#include "controls/DialogLook.h"
#include "controls/TFlatSB.h"
#include "controls/TTACutLabel.h"
#include "desktop/MessageBoxes.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The size is passed to setFixedSize, so the window cannot be resized.
const QSize kSize(640, 480);

// Logs end their lines with CR LF; the text box wants LF.
QString logText(const QByteArray& bytes)
{
    // The text is decoded as a whole before any line end is touched.
    QString text = TextCodec::decodeFileText(bytes);
    // CR LF goes first and a lone CR after it, so "a\r\nb\rc" becomes "a\nb\nc"; the other order
    // would turn each CR LF into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TLogViewForm::TLogViewForm(LogPrintSeams printSeams, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_printSeams(std::move(printSeams))
{
    setObjectName(QStringLiteral("LogViewForm"));
    setWindowTitle(QStringLiteral("Protokollansicht"));

    Label1 = new QLabel(QStringLiteral("Protokoll:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new TTACutLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAutoSize(false);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);

    RE1 = new QPlainTextEdit(this);
    RE1->setObjectName(QStringLiteral("RE1"));
    RE1->setReadOnly(true);
    // Long lines (a note on a mail) wrap at the box's width, so nothing needs scrolling sideways.
    RE1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    RE1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RE1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RE1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    FlatSB2 = new TFlatSB(QStringLiteral("Drucken"), this);
    FlatSB2->setObjectName(QStringLiteral("FlatSB2"));
    FlatSB1 = new TFlatSB(QStringLiteral("Schließen"), this);
    FlatSB1->setObjectName(QStringLiteral("FlatSB1"));
    FlatSB1->setFont(bold);
    connect(FlatSB2, &TFlatSB::clicked, this, &TLogViewForm::PrintShownLog);
    connect(FlatSB1, &TFlatSB::clicked, this, &QWidget::close);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FlatSB2);
    buttons->addWidget(FlatSB1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(RE1, 1);
    layout->addLayout(buttons);
    setFixedSize(kSize);
}

bool TLogViewForm::LoadLog(const QString& title, const QString& fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // This also covers a file that opened but failed while being read, because error() is checked
    // even after a successful open.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        MessageBoxes::error(QStringLiteral("Datei ") + fileName +
                                QStringLiteral(" konnte nicht gelesen werden!\r\n\r\n") + file.errorString(),
                            this);
        return false;
    }
    Label2->setCaption(title);
    RE1->setPlainText(logText(bytes));
    // The title is kept only after a successful load, so printing always uses the title of the
    // text that is shown.
    ShownLogTitle = title;
    return true;
}

void TLogViewForm::PrintShownLog()
{
    PrintLog(ShownLogTitle, *RE1->document(), this, m_printSeams);
}

void TLogViewForm::showEvent(QShowEvent* event)
{
    // Later shows keep wherever the user moved the window.
    if (!m_placed) {
        centreOnScreen(this);
        m_placed = true;
    }
    QWidget::showEvent(event);
}
