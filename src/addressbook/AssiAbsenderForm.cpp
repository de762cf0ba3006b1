/*
 * A six-step wizard dialog that collects a new sender and appends it as one row to the Verfasser
 * table. One record lives from the first show until done(). Each step frame is created when its
 * step is entered and loaded from that record, and it writes its edits back into the record before
 * it is deleted, so values survive moving back and forth. At most one of the six frame slots is
 * non-null, and the current step is read from which one that is. Moving forward first checks the
 * step's values; on the last step it saves the record and accepts.
 */
#include "addressbook/AssiAbsenderForm.h"

#include "addressbook/AssiSteps.h"
#include "addressbook/ScreenDatabase.h"
#include "addressbook/ScreenLook.h"
#include "controls/ActionButton.h"
#include "controls/DialogKeys.h"
#include "controls/DialogLook.h"
#include "controls/TFlatSB.h"
#include "core/Artwork.h"
#include "core/CredentialCodec.h"
#include "core/DM.h"
#include "core/DatabaseSchema.h"
#include "desktop/CommandUpdater.h"
#include "desktop/MessageBoxes.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Steps run from 1 to 6 in the order of stepSlots(); currentStep() uses 0 for no frame shown.
constexpr int kFirstStep = 1;
constexpr int kLastStep = 6;

// The most characters a column of Verfasser holds.
int senderColumnWidth(const QString& column)
{
    const DbSchema& schema = newsDatabaseSchema();
    for (const DbColumn& each : schema.tables.at(schema.indexOfTable(QStringLiteral("Verfasser"))).columns) {
        if (each.name == column)
            return each.width;
    }
    // A column that is not in the schema gives 0, so any non-empty value checked against it is
    // refused.
    return 0;
}

// The stored form of a user name or password: encoded, or '' for an empty value.
QString storedCredential(const QString& value)
{
    // An empty value stays an empty string instead of being encoded, so its length of 0 passes
    // every width check.
    return value.isEmpty() ? QString() : EncodeCredential(value);
}

// The letters of the splash picture, whole and as wide as the panel, at its foot; above them the
// picture's own top colour.
QPixmap sidePicture(QSize size)
{
    // Scaling to the panel's width keeps the proportions, so the height of the letters follows
    // from that width.
    const QImage letters =
        Artwork::splashPicture().copy(1, 1, 160, 208).scaledToWidth(size.width(), Qt::SmoothTransformation).toImage();
    QPixmap side(size);
    // The background takes the colour of the scaled letters' top-left pixel, so the area above
    // them blends in.
    side.fill(letters.pixelColor(0, 0));
    QPainter painter(&side);
    // Placing the top at the panel height minus the letters' height puts them flush with the
    // panel's foot.
    painter.drawImage(QPoint(0, size.height() - letters.height()), letters);
    return side;
}

} // namespace

TAssiAbsenderForm::TAssiAbsenderForm(TDM2& dm, QWidget* parent)
    : QDialog(parent), AssiAbsBack(new QAction(QStringLiteral("< Zurück"), this)),
      AssiAbsFor(new QAction(QStringLiteral("Weiter >"), this)), m_dm(dm), m_updater(new CommandUpdater(this))
{
    setObjectName(QStringLiteral("AssiAbsenderForm"));
    setWindowTitle(QStringLiteral("Assistent"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(560, 400);
    ScreenLook::styleSurface(this);
    AssiAbsBack->setObjectName(QStringLiteral("AssiAbsBack"));
    // Back starts disabled because the wizard opens on the first step; AssiAbsBackUpdate keeps it
    // in line with the step afterwards.
    AssiAbsBack->setEnabled(false);
    AssiAbsFor->setObjectName(QStringLiteral("AssiAbsFor"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* picture = new QLabel(this);
    // height() is read after setFixedSize, so the side picture is made 130 by 400.
    picture->setPixmap(sidePicture(QSize(130, height())));
    picture->setFixedWidth(130);
    row->addWidget(picture);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    row->addLayout(column, 1);
    column->addWidget(buildBand());

    // P2 holds the current step frame through m_stepHost, and goToStep adds each new frame to that
    // layout.
    P2 = new QWidget(this);
    P2->setObjectName(QStringLiteral("P2"));
    m_stepHost = new QVBoxLayout(P2);
    m_stepHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(P2, 1);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->addWidget(separator);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch(1);
    FlatSB2 = new TFlatSB(this);
    FlatSB2->setObjectName(QStringLiteral("FlatSB2"));
    FlatSB1 = new TFlatSB(this);
    FlatSB1->setObjectName(QStringLiteral("FlatSB1"));
    FlatSB3 = new TFlatSB(QStringLiteral("Abbrechen"), this);
    FlatSB3->setObjectName(QStringLiteral("FlatSB3"));
    linkButtonToAction(FlatSB2, AssiAbsBack);
    linkButtonToAction(FlatSB1, AssiAbsFor);
    buttons->addWidget(FlatSB2);
    buttons->addWidget(FlatSB1);
    buttons->addSpacing(12);
    buttons->addWidget(FlatSB3);
    column->addLayout(buttons);

    connect(AssiAbsFor, &QAction::triggered, this, &TAssiAbsenderForm::AssiAbsForExecute);
    connect(AssiAbsBack, &QAction::triggered, this, &TAssiAbsenderForm::AssiAbsBackExecute);
    connect(FlatSB3, &QAbstractButton::clicked, this, &TAssiAbsenderForm::FlatSB3Click);
    // Escape asks like "Abbrechen", so a slip of the finger does not throw the typed values away.
    linkDialogKeys(this, FlatSB1, FlatSB3);
    // The forward command has no update of its own: the back command's handler sets its caption.
    m_updater->addCommand(AssiAbsBack, [this](QAction*) { AssiAbsBackUpdate(); });

    centreOnScreen(this);
}

TAssiAbsenderForm::~TAssiAbsenderForm() = default;

QWidget* TAssiAbsenderForm::buildBand()
{
    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette colours = band->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(colours);
    band->setFixedHeight(48);
    auto* line = new QHBoxLayout(band);
    line->setContentsMargins(14, 0, 10, 0);
    auto* heading = new QLabel(QStringLiteral("RerivOvov - Assistent..."), band);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    heading->setFont(bold);
    line->addWidget(heading, 1);
    auto* icon = new QLabel(band);
    icon->setPixmap(Artwork::image(Artwork::ImgSenders).pixmap(32, 32));
    line->addWidget(icon);
    return band;
}

// The slot order matches the step numbers, so a slot's index plus kFirstStep is its step.
std::array<TAssiStepFrame*, 6> TAssiAbsenderForm::stepSlots() const
{
    return {WelcomeFrame, AddressFrame, CommFrame, AuthorFrame, SmtpFrame, FinalFrame};
}

int TAssiAbsenderForm::currentStep() const
{
    const auto frames = stepSlots();
    // The first non-null slot marks the shown step; for example, with only AuthorFrame set the
    // index is 3, which gives step 4.
    const auto shown = std::find_if(frames.begin(), frames.end(), [](TAssiStepFrame* frame) { return frame; });
    return shown == frames.end() ? 0 : int(shown - frames.begin()) + kFirstStep;
}

TAssiStepFrame* TAssiAbsenderForm::currentFrame() const
{
    const int step = currentStep();
    return step == 0 ? nullptr : stepSlots()[step - kFirstStep];
}

void TAssiAbsenderForm::updateCommands()
{
    // Runs the registered command updates, here AssiAbsBackUpdate, which refreshes Back's enabled
    // state and Forward's caption.
    m_updater->runIdleUpdates();
}

void TAssiAbsenderForm::showEvent(QShowEvent* event)
{
    // A record that already exists means the wizard is still running, and the wizard only starts
    // over after done() has freed the record.
    QDialog::showEvent(event);
    // A window shown again after being minimised keeps its step.
    if (m_record)
        return;
    // The slots are cleared before the first step, so a slot left over from an earlier run cannot
    // be taken for the shown step.
    ClearFrameSlots();
    NewRecord();
    ShowWelcomeStep();
}

void TAssiAbsenderForm::done(int result)
{
    // The current step is closed before the record is freed, because closing writes the frame's
    // values into the record.
    CloseCurrentStep();
    FreeRecord();
    QDialog::done(result);
}

void TAssiAbsenderForm::NewRecord()
{
    m_record = std::make_unique<TAbsenderDataRecord>();
}

void TAssiAbsenderForm::FreeRecord()
{
    m_record.reset();
}

void TAssiAbsenderForm::ClearFrameSlots()
{
    // Only forgets the pointers; CloseCurrentStep deletes the frame before calling this.
    WelcomeFrame = nullptr;
    AddressFrame = nullptr;
    CommFrame = nullptr;
    AuthorFrame = nullptr;
    SmtpFrame = nullptr;
    FinalFrame = nullptr;
}

void TAssiAbsenderForm::CloseCurrentStep()
{
    TAssiStepFrame* frame = currentFrame();
    if (!frame)
        return;
    // Without a record the frame is deleted without storing its values.
    if (m_record)
        frame->StoreRecord(*m_record);
    delete frame;
    ClearFrameSlots();
}

void TAssiAbsenderForm::ShowWelcomeStep()
{
    // Does nothing while the welcome step is already shown.
    if (!WelcomeFrame)
        goToStep(kFirstStep);
}

void TAssiAbsenderForm::goToStep(int step)
{
    // The previous frame is stored and deleted first, so the new frame loads a record that already
    // holds those values.
    CloseCurrentStep();
    TAssiStepFrame* frame = nullptr;
    switch (step) {
    case 1:
        frame = WelcomeFrame = new TAssiAllgemeinFrame(P2);
        break;
    case 2:
        frame = AddressFrame = new TAssiAbsAdressFrame(P2);
        break;
    case 3:
        frame = CommFrame = new TAssiAbsKommFrame(P2);
        break;
    case 4:
        frame = AuthorFrame = new TAssiAbsVerfasserFrame(P2);
        break;
    case 5:
        frame = SmtpFrame = new TAssiAbsSMTPFrame(P2);
        break;
    // Any step number other than 1 to 5 opens the final frame.
    default:
        frame = FinalFrame = new TAssiAbsSchlussFrame(P2);
        break;
    }
    m_stepHost->addWidget(frame);
    frame->show();
    // LoadRecord needs a record; showEvent creates it before the welcome step, and WizardStep
    // returns early when there is none.
    frame->LoadRecord(*m_record);
}

void TAssiAbsenderForm::AssiAbsForExecute()
{
    WizardStep(true);
}

void TAssiAbsenderForm::AssiAbsBackExecute()
{
    WizardStep(false);
}

void TAssiAbsenderForm::WizardStep(bool forward)
{
    const int step = currentStep();
    // With no frame shown or no record, both directions are ignored.
    if (step == 0 || !m_record)
        return;
    if (!forward) {
        // Back on step 1 does nothing.
        if (step > kFirstStep)
            goToStep(step - 1);
        return;
    }
    if (step == kLastStep) {
        // After a failed save the wizard stays on this step with every value, to be finished
        // again once the cause is gone.
        if (SaveWizardSender())
            accept();
        return;
    }
    // The typed values are kept in the record also when the step refuses to move on.
    currentFrame()->StoreRecord(*m_record);
    // Only the checks of the current step are run, on the values just stored, before moving to the
    // next step.
    if (StepValuesAccepted())
        goToStep(step + 1);
}

bool TAssiAbsenderForm::StepValuesAccepted()
{
    // After the box the typing goes on in the field it asked for.
    auto refuse = [this](const QString& text, QString TAbsenderDataRecord::*field) {
        MessageBoxes::information(text, this);
        currentFrame()->focusField(field);
        return false;
    };
    // Steps 1, 4 and 6 have no checks here, and the default case accepts them.
    const TAbsenderDataRecord& record = *m_record;
    switch (currentStep()) {
    case 2:
        if (record.Firma.isEmpty())
            return refuse(QStringLiteral("Bitte tragen Sie erst einen Absendernamen ein."),
                          &TAbsenderDataRecord::Firma);
        break;
    case 3:
        if (record.Firmenemail.isEmpty())
            return refuse(QStringLiteral("Bitte tragen Sie erst die Emailadresse des Absenders ein."),
                          &TAbsenderDataRecord::Firmenemail);
        break;
    case 5: {
        if (record.Host.isEmpty())
            return refuse(QStringLiteral("Bitte tragen Sie erst den Namen Ihres Postausgangsservers ein."),
                          &TAbsenderDataRecord::Host);
        // Typing has no limit on this step, but a value the table cannot hold would make the
        // final save fail and every typed value would be lost with the closing wizard.
        const int hostWidth = senderColumnWidth(QStringLiteral("Host"));
        // The check counts characters: with a Host width of w, a name of w characters passes and
        // one of w+1 is refused.
        if (record.Host.size() > hostWidth)
            return refuse(
                QStringLiteral("Der Name des Postausgangsservers darf höchstens %1 Zeichen lang sein.").arg(hostWidth),
                &TAbsenderDataRecord::Host);
        // The encoded length is checked because that form is what SaveWizardSender writes to the
        // column.
        if (storedCredential(record.UserID).size() > senderColumnWidth(QStringLiteral("UserID")))
            return refuse(QStringLiteral("Der Benutzer ist zu lang und kann nicht gespeichert werden."),
                          &TAbsenderDataRecord::UserID);
        if (storedCredential(record.UserPW).size() > senderColumnWidth(QStringLiteral("UserPW")))
            return refuse(QStringLiteral("Das Passwort ist zu lang und kann nicht gespeichert werden."),
                          &TAbsenderDataRecord::UserPW);
        break;
    }
    default:
        break;
    }
    return true;
}

bool TAssiAbsenderForm::SaveWizardSender()
{
    const TAbsenderDataRecord& record = *m_record;
    DbQuery& query = m_dm.AbsendQuery;
    // Controls stay disabled while the row is written, and enableControls runs on both the success
    // path and the failure path.
    query.disableControls();
    try {
        // Selects every sender ordered by Firma, then appends the new row to that result.
        ScreenDatabase::program(query, {QStringLiteral("SELECT * FROM Verfasser"), QStringLiteral("ORDER BY Firma")});
        query.open();
        if (query.isOpen()) {
            query.append();
            // The column names pair with the record's fields, and the credentials are encoded the
            // same way as in the step 5 checks.
            const std::pair<const char*, QString> columns[] = {{"Firma", record.Firma},
                                                               {"Strasse", record.Strasse},
                                                               {"PLZ", record.PLZ},
                                                               {"Ort", record.Ort},
                                                               {"Tel", record.Tel},
                                                               {"Fax", record.Fax},
                                                               {"Firmenemail", record.Firmenemail},
                                                               {"Web", record.Web},
                                                               {"Verfasser", record.Verfasser},
                                                               {"Email", record.Email},
                                                               {"Host", record.Host},
                                                               {"UserID", storedCredential(record.UserID)},
                                                               {"UserPW", storedCredential(record.UserPW)}};
            for (const auto& [name, value] : columns)
                query.fieldByName(QString::fromLatin1(name)).setAsString(value);
            // The post writes the appended row; a failure here ends in the catch, which closes the
            // query and returns false.
            query.post();
        }
    } catch (const std::exception& e) {
        // Closing drops a pending append, so no half-written row stays in the shared query.
        query.close();
        query.enableControls();
        ScreenDatabase::showFailure(e);
        return false;
    }
    query.enableControls();
    return true;
}

void TAssiAbsenderForm::AssiAbsBackUpdate()
{
    const int step = currentStep();
    // Back is enabled on every step after the first.
    const bool backEnabled = step > kFirstStep;
    if (AssiAbsBack->isEnabled() != backEnabled)
        AssiAbsBack->setEnabled(backEnabled);
    // On step 6 the forward action reads Fertigstellen, which WizardStep treats as save and
    // accept.
    const QString forwardCaption = step == kLastStep ? QStringLiteral("Fertigstellen") : QStringLiteral("Weiter >");
    if (AssiAbsFor->text() != forwardCaption)
        AssiAbsFor->setText(forwardCaption);
}

void TAssiAbsenderForm::FlatSB3Click()
{
    // A yes closes the dialog through reject, and done() then closes the step and frees the
    // record.
    if (MessageBoxes::askYesNo(QStringLiteral("Assistent beenden?"), MsgIcon::Question, this))
        reject();
}
