/*
 * Shows the records read for import as a row list backed by TImpCheckModel, with a read-only note
 * box above it and a confirm/cancel row below. The caller fills the rows with FillRows and may add
 * notes with ShowNotes. It then runs the dialog and copies the unticked rows back with
 * ApplyUnchecked. The command updater keeps ImpCheckOK enabled only while the model has rows. Its
 * handler asks a Yes/No overwrite question and sets Confirmed before accepting.
 */
#include "addressbook/ImpCheckForm.h"

#include "addressbook/CsvReading.h"
#include "addressbook/ImpCheckFormModel.h"
#include "addressbook/ScreenLook.h"
#include "controls/ActionButton.h"
#include "controls/DialogButtons.h"
#include "controls/DialogKeys.h"
#include "controls/DialogLook.h"
#include "controls/TFlatSB.h"
#include "desktop/CommandUpdater.h"
#include "desktop/MessageBoxes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

TImpCheckForm::TImpCheckForm(QWidget* parent) : QDialog(parent), m_updater(new CommandUpdater(this))
{
    setObjectName(QStringLiteral("ImpCheckForm"));
    setWindowTitle(QStringLiteral("Import Übersicht"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(760, 480);
    ScreenLook::styleSurface(this);

    // A text field, not a label: a file may bring thousands of notes.
    NoteText = new QPlainTextEdit(this);
    NoteText->setObjectName(QStringLiteral("NoteText"));
    NoteText->setReadOnly(true);
    NoteText->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: rgb(255, 236, 153); color: black; padding: 4px; }"));
    NoteText->setMaximumHeight(110);
    // Stays hidden until ShowNotes receives non-empty text.
    NoteText->hide();

    Rows = new TImpCheckModel(this);
    LV1 = new QTreeView(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV1->setUniformRowHeights(true);
    LV1->header()->setSectionsClickable(false);
    LV1->header()->setStretchLastSection(false);
    LV1->setStyleSheet(QStringLiteral("QTreeView { background: white; color: black; }"));
    LV1->setModel(Rows);
    // Widths come from the model's own table, one for each column the model reports.
    for (int i = 0; i < Rows->columnCount(); ++i)
        LV1->setColumnWidth(i, TImpCheckModel::columnWidth(i));

    ImpCheckOK = new QAction(QStringLiteral("Importieren"), this);
    ImpCheckOK->setObjectName(QStringLiteral("ImpCheckOK"));
    // Starts disabled; the updater rule below enables it once the model has rows.
    ImpCheckOK->setEnabled(false);
    connect(ImpCheckOK, &QAction::triggered, this, &TImpCheckForm::ImpCheckOKExecute);
    const DialogButtonRow buttons =
        dialogButtonRow(this, ConfirmWeight::Bold, QStringLiteral("FlatSB1"), QStringLiteral("FlatSB2"));
    FlatSB1 = buttons.confirm;
    FlatSB2 = buttons.cancel;
    linkButtonToAction(FlatSB1, ImpCheckOK);
    // Cancel rejects directly and leaves Confirmed false; confirming goes through ImpCheckOK and
    // its question.
    connect(FlatSB2, &QAbstractButton::clicked, this, &QDialog::reject);
    linkDialogKeys(this, FlatSB1, FlatSB2);
    // Runs when updateCommands calls runIdleUpdates, and touches the action only when its state
    // must change.
    m_updater->addCommand(ImpCheckOK, [this](QAction* command) {
        const bool enable = Rows->rowCount() > 0;
        if (command->isEnabled() != enable)
            command->setEnabled(enable);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(NoteText);
    // Stretch 1 gives the list all height the note box and buttons leave free.
    column->addWidget(LV1, 1);
    column->addLayout(buttons.layout);

    centreOnScreen(this);
}

void TImpCheckForm::showEvent(QShowEvent* event)
{
    // Reset on each show, so a reshown dialog never reports an earlier Yes.
    Confirmed = false;
    QDialog::showEvent(event);
}

void TImpCheckForm::updateCommands()
{
    m_updater->runIdleUpdates();
}

void TImpCheckForm::FillRows(const TFDBData& records)
{
    Rows->setRecords(records);
}

void TImpCheckForm::ShowNotes(const ImportNotes& notes)
{
    // Replaces CRLF with LF in a copy, so the caller's notes stay as they are.
    NoteText->setPlainText(QString(notes.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    NoteText->setVisible(!notes.text.isEmpty());
    Rows->markRows(notes.records);
}

void TImpCheckForm::ApplyUnchecked(TFDBData& records) const
{
    Rows->applyUnticked(records);
}

void TImpCheckForm::ImpCheckOKExecute()
{
    // Guards against a trigger that arrives while the list is empty.
    if (Rows->rowCount() == 0)
        return;
    if (MessageBoxes::askYesNo(QStringLiteral("ACHTUNG!\r\n\r\nBeim Importieren werden alle bereits vorhandenen "
                                              "Empfänger der Absenderfirma überschrieben!\r\nImport fortsetzen?"),
                               MsgIcon::Warning, this)) {
        // Set before accept so the flag is already true when the caller's exec returns.
        Confirmed = true;
        accept();
    }
}
