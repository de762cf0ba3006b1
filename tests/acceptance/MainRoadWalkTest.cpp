/*
 * Walks the whole program through its windows the way a new user would, as a single acceptance
 * test. A script thread runs the stretches in a fixed order while the main thread runs the
 * program's own loop through RunKubNewsProgram. The stretches are the wizard, the sender and
 * recipient screens, the CSV import, sending, the log and printing, the settings, backup and
 * restore, and quitting. Each stretch builds on what the one before left behind, such as the
 * wizard's sender, the imported recipients and the send log. FreshAccount points the environment
 * into a temporary folder so the program provisions itself as on its first start, and
 * AiosmtpdServer collects the mails it sends. Results are read outside the program: from the
 * database files over a separate read-only SQLite connection, from the server's received messages,
 * from the log folder and from the PDF through pdftotext.
 */
#include "UserDriver.h"
#include "addressbook/AbsF.h"
#include "addressbook/AssiAbsenderForm.h"
#include "addressbook/EmpfF.h"
#include "addressbook/ImpCheckForm.h"
#include "addressbook/ImpForm.h"
#include "app/KubNewsProgram.h"
#include "app/Main.h"
#include "backup/BackupUSPForm.h"
#include "backup/DirDialogForm.h"
#include "controls/FlatTreeView.h"
#include "controls/FsDirectoryTree.h"
#include "controls/FsFileListBox.h"
#include "core/OptionForm.h"
#include "core/PathSelectForm.h"
#include "mail/AiosmtpdServer.h"
#include "mail/MailTestSupport.h"
#include "mailing/BetreffForm.h"
#include "mailing/LogViewForm.h"
#include "mailing/NewsCheckForm.h"
#include "mailing/NewsForm.h"
#include "mailing/NewsPreview.h"
#include "mailing/PrintOptionsDialog.h"
#include "mailing/SendWorkflow.h"
#include "mailing/UserSpass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <thread>

namespace {

// Typed into the wizard as the sender's firm, picked later from the recipient screen's sender
// list, and expected in every mail body.
const QString kSender = QStringLiteral("Zeitung Nord");
// The credentials the local server accepts; the wizard's SMTP frame types the same pair, so
// sending only succeeds if the typed values reach the program unchanged.
const QString kUser = QStringLiteral("newsuser");
// Holds a non-ASCII letter, so both the typing and the login have to carry it intact.
const QString kPassword = QStringLiteral("pässword");
// Has non-ASCII letters, and is checked in the check dialog's labels and in every received mail's
// subject.
const QString kSubject = QStringLiteral("Monatsbrief März - Grüße aus Hamburg");

// The variables of a fresh user account, pointed into a temporary folder for one test, and put
// back at its end. Nothing of the program's own overrides is set: its first run provisions.
class FreshAccount {
public:
    // Creates the four subfolders before pointing the variables at them, so every path the program
    // derives from them already exists.
    FreshAccount()
    {
        const QString base = m_root.path();
        for (const char* folder : {"home", "config", "data", "run"})
            QDir().mkpath(base + u'/' + QLatin1String(folder));
        // The XDG base directory rules want the runtime folder owned by the user and closed to
        // everyone else, and Qt complains about one that is not.
        QFile::setPermissions(base + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        set("HOME", base + QStringLiteral("/home"));
        set("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
        set("XDG_DATA_HOME", base + QStringLiteral("/data"));
        set("XDG_RUNTIME_DIR", base + QStringLiteral("/run"));
        set("KUBNEWS_REGISTRY", QString());
        set("KUBNEWS_HOME", QString());
    }
    // Restores in reverse order, so if one name was set twice, the value saved first (the one from
    // before the test) is the one left in place.
    ~FreshAccount()
    {
        // Iterates the saved entries from last to first.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    // Not copyable: a copy would restore the environment a second time, after the original had
    // already done it.
    FreshAccount(const FreshAccount&) = delete;
    FreshAccount& operator=(const FreshAccount&) = delete;

    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }
    // The work folder the checks expect, inside the XDG_DATA_HOME set above; the log folder and
    // the database folder lie below it.
    QString workFolder() const { return path(QStringLiteral("data/kubNEWSLETTER")); }
    QString databaseFolder() const { return workFolder() + QStringLiteral("/Datenbank"); }

private:
    // One variable's state before the test changed it; name points at a string literal, so it
    // stays valid for the whole test.
    struct Saved {
        const char* name;
        QByteArray value;
        // Tells an unset variable apart from one set to an empty value, since qgetenv gives an
        // empty array in both cases.
        bool wasSet;
    };
    // Records the previous state before changing anything, so the destructor can undo every call,
    // including calls that only unset a variable.
    void set(const char* name, const QString& value)
    {
        m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

    // Removed together with its contents when the object is destroyed, after the destructor body
    // has put the environment back.
    QTemporaryDir m_root;
    std::vector<Saved> m_saved;
};

// Rows of the database files, read on a connection of its own (on the calling thread).
QStringList databaseRows(const QString& folder, const QString& sql)
{
    // A fixed connection name, so calls must not overlap; each call removes the connection before
    // it returns, which lets the next call add it again.
    const QString name = QStringLiteral("walk-check");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/Verfasser.ADT"));
        // Read-only, so the check cannot change the files the running program works on.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery attach(db);
            attach.exec(QStringLiteral("ATTACH DATABASE '%1/Adressen.ADT' AS Adressen").arg(folder));
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    QStringList values;
                    // Example: ID 1 with an empty Firma followed by "Herr" gives "1||Herr"; a NULL
                    // column also turns into an empty string.
                    for (int i = 0; i < query.record().count(); ++i)
                        values << query.value(i).toString();
                    rows << values.join(u'|');
                }
            } else {
                rows << QStringLiteral("query failed: ") + sql;
            }
        } else {
            rows << QStringLiteral("open failed: ") + folder;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Runs pdftotext with -layout and "-" as the output, so the text comes back on standard output.
// Gives an empty string if the tool does not finish within 60 seconds, which makes the callers'
// contains checks fail.
QString pdfText(const QString& file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The first top-level window that is a TMainForm, or null once it is gone; walkQuit relies on that
// null to see that the program has ended.
TMainForm* findMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TMainForm*>(window))
            return main;
    }
    return nullptr;
}

// The walk along the main road, one stretch after the other, as a new user goes it: mouse and
// keys only, results read from the database files, the mails the server received, the log file
// and the PDF.
class MainRoadWalk : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the server and the driver and destroyed after
    // them: the environment is redirected for their whole lifetime.
    FreshAccount account;
    AiosmtpdServer server{{kUser, kPassword, true}};
    UserDriver user;
    // Written in SetUp and typed into the file dialog in walkImport.
    QString csvFile;

    // Port 0 means the server did not start; the fatal assertion ends the test before any window
    // is driven, and prints the server's error.
    void SetUp() override
    {
        ASSERT_NE(server.port(), 0) << server.startError().toStdString();
        // Written as a spreadsheet program writes its CSV: Windows-1252, CR LF, ";" between
        // fields, quotes around a field that holds ";" or quotes, a blank line at the end.
        csvFile = account.path(QStringLiteral("home/Empfänger.csv"));
        // Three data lines follow the header. The first quotes a firm that holds ";" and doubled
        // quotes, and the third has an empty salutation and street. The trailing blank line must
        // not become a recipient: walkImport expects three rows.
        QFile csv(csvFile);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        const QString text =
            QStringLiteral("Anrede;Vorname;Nachname;Firma;Straße;PLZ;Ort;E-Mail\r\n"
                           "Herr;Jürgen;Öztürk;\"Bäckerei \"\"Zum Korn\"\"; Filiale Nord\";Mühlenweg 3;20095;Hamburg;"
                           "juergen.oeztuerk@example.org\r\n"
                           "Frau;Anna;Adam;;Hauptstraße 1;10115;Berlin;anna.adam@example.org\r\n"
                           ";Karl;Bauer;Bauer & Co. KG;;80331;München;karl.bauer@example.org\r\n"
                           "\r\n");
        // Every letter in this text lies in Latin-1, and in that range Windows-1252 uses the same
        // bytes, so toLatin1 gives the intended encoding.
        csv.write(text.toLatin1());
    }

    TMainForm* mainWindow() { return user.onGui(findMainWindow); }
    // Null while no main window exists or while it hosts no recipient screen.
    TEmpfFrame* recipientScreen()
    {
        return user.onGui([]() -> TEmpfFrame* {
            TMainForm* main = findMainWindow();
            return main ? main->findChild<TEmpfFrame*>() : nullptr;
        });
    }

    // The rows one per line, for readable failures.
    std::string rows(const QString& sql)
    {
        // One row per line, so a failing EXPECT_EQ shows the two tables row by row.
        return databaseRows(account.databaseFolder(), sql).join(u'\n').toStdString();
    }
    static std::string lines(const QStringList& expected) { return expected.join(u'\n').toStdString(); }

    // Waits for the modal dialog and fails the stretch with the text of a box that came instead.
    template <class W> W* expectModal(const QString& objectName = {})
    {
        W* dialog = user.waitForModal<W>(objectName);
        if (!dialog) {
            const QString other = user.onGui([]() -> QString {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    return QStringLiteral("message box: ") + box->text();
                QString found = modal
                                    ? QStringLiteral("modal: ") + QString::fromLatin1(modal->metaObject()->className())
                                    : QStringLiteral("no modal window");
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->isVisible())
                        found += QStringLiteral(", shown: ") + QString::fromLatin1(window->metaObject()->className()) +
                                 u' ' + window->windowTitle();
                }
                return found;
            });
            ADD_FAILURE() << "expected " << W::staticMetaObject.className() << " " << objectName.toStdString()
                          << ", found " << other.toStdString();
        }
        return dialog;
    }

    // The assertions here end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE or
    // check HasFatalFailure. The enable wait covers buttons that become usable only after the
    // input before them has been processed.
    void clickButton(QWidget* parent, const QString& text)
    {
        QAbstractButton* button = user.button(parent, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        ASSERT_TRUE(user.waitUntil([button] { return button->isEnabled(); }))
            << text.toStdString() << " stays disabled";
        user.click(button);
    }

    // Clicks the recipient screen's button and waits for the dialog it opens.
    template <class W> W* openFromRecipientScreen(const QString& button, const QString& dialog)
    {
        TEmpfFrame* screen = recipientScreen();
        if (!screen) {
            ADD_FAILURE() << "the recipient screen is not shown";
            return nullptr;
        }
        clickButton(screen, button);
        // HasFatalFailure is needed because an ASSERT inside clickButton returns only from
        // clickButton.
        return HasFatalFailure() ? nullptr : expectModal<W>(dialog);
    }

    // Types the text, then waits for the edit to hold exactly that text, so lost or altered
    // keystrokes fail here with what the edit actually reads.
    void typeInto(QWidget* parent, const QString& objectName, const QString& text)
    {
        auto* edit = user.child<QLineEdit>(parent, objectName);
        ASSERT_NE(edit, nullptr) << objectName.toStdString();
        user.type(edit, text);
        ASSERT_TRUE(user.waitUntil([edit, text] { return edit->text() == text; }))
            << objectName.toStdString() << " reads " << user.onGui([edit] { return edit->text(); }).toStdString();
    }

public:
    void walkWizard();
    void walkSenderAndRecipientScreens();
    void addRecipient(const QStringList& values);
    void walkImport();
    void walkNewsletter();
    void walkLogAndPrinting();
    void walkSettings();
    void walkBackupAndRestore();
    void walkQuit();

private:
    // The progress window of backup and restore while it is shown.
    TBackupUSPForm* progressWindow()
    {
        return user.onGui([]() -> TBackupUSPForm* {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<TBackupUSPForm*>(window); progress && progress->isVisible())
                    return progress;
            }
            return nullptr;
        });
    }
    // A dialog of the run shows above the progress window: it is its child, and the window
    // has left its place on top of every other window meanwhile.
    void expectAboveProgress(QWidget* dialog, const char* what)
    {
        TBackupUSPForm* progress = progressWindow();
        ASSERT_NE(progress, nullptr) << what;
        EXPECT_TRUE(user.onGui([dialog, progress] {
            return dialog->parentWidget() == progress && !progress->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        })) << what;
    }
    // A folder tree opens at the home folder with that folder selected; a click on it gives the
    // tree the keyboard (the window may not be active yet), the arrow key opens it.
    void openHomeFolder(TFsDirectoryTree* tree)
    {
        const QString home = account.path(QStringLiteral("home"));
        // The tree has to settle on the home folder first; otherwise the click below would land on
        // some other item.
        ASSERT_TRUE(user.waitUntil([tree, home] { return tree->directory() == home; }))
            << user.onGui([tree] { return tree->directory(); }).toStdString();
        const QPoint homeItem = user.onGui([tree] { return tree->visualItemRect(tree->currentItem()).center(); });
        user.clickAt(user.onGui([tree] { return tree->viewport(); }), homeItem);
        ASSERT_TRUE(user.waitUntil([tree] { return tree->window()->focusWidget() == tree; }));
        user.key(tree, Qt::Key_Right);
        ASSERT_TRUE(user.waitUntil([tree] {
            return !tree->findItems(QStringLiteral("Sicherung"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
        }));
    }
    // The arrow key moves down the tree until the folder is the current one.
    void keyDownTo(TFsDirectoryTree* tree, const QString& folder)
    {
        const auto current = [tree] { return tree->currentItem() ? tree->currentItem()->text(0) : QString(); };
        for (int step = 0; step < 20 && user.onGui(current) != folder; ++step) {
            const QString before = user.onGui(current);
            user.key(tree, Qt::Key_Down);
            ASSERT_TRUE(user.waitUntil([&] { return current() != before; })) << before.toStdString();
        }
        ASSERT_EQ(user.onGui(current), folder);
    }
    // Checks the box's exact text, and takes a screen shot before answering, so the picture still
    // shows the box; answering fails if the box has no button with that text.
    void expectBox(const QString& text, const QString& button, const char* shot)
    {
        QString shown;
        QMessageBox* box = user.waitForMessageBox(&shown);
        ASSERT_NE(box, nullptr) << text.toStdString();
        EXPECT_EQ(shown, text);
        user.snapshotScreen(QString::fromLatin1(shot));
        ASSERT_TRUE(user.answer(box, button)) << button.toStdString();
    }
};

// The wizard is the first modal window of a fresh account, and the main window is already visible
// behind it. Each frame in turn gets its fields filled before "Weiter >" is clicked, and the end
// frame is confirmed with "Fertigstellen". Afterwards the sender table must hold exactly one row
// with the typed values.
void MainRoadWalk::walkWizard()
{
    auto* wizard = expectModal<TAssiAbsenderForm>(QStringLiteral("AssiAbsenderForm"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(user.onGui([] { return findMainWindow() && findMainWindow()->isVisible(); }));

    // The frames in the order the wizard shows them, with the FE edits to type into. The
    // communication frame deliberately leaves out FE3, so the wizard's missing-address box comes
    // up.
    const struct {
        const char* frame;
        std::vector<std::pair<const char*, QString>> values;
    } steps[] = {
        {"AssiAllgemeinFrame", {}},
        {"AssiAbsAdressFrame",
         {{"FE1", kSender},
          {"FE2", QStringLiteral("Hafenstraße 1")},
          {"FE3", QStringLiteral("20095")},
          {"FE4", QStringLiteral("Hamburg")}}},
        {"AssiAbsKommFrame",
         {{"FE1", QStringLiteral("040 1234")},
          {"FE2", QStringLiteral("040 1235")},
          {"FE4", QStringLiteral("www.nord.example")}}},
        {"AssiAbsVerfasserFrame", {{"FE1", QStringLiteral("Jana Kiel")}, {"FE2", QStringLiteral("jana@nord.example")}}},
        {"AssiAbsSMTPFrame", {{"FE1", QStringLiteral("127.0.0.1")}, {"FE2", kUser}, {"FE3", kPassword}}},
    };
    // Every frame must be visible before typing, which also confirms that the previous "Weiter >"
    // click moved the wizard on.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        const QString name = QString::fromLatin1(step.frame);
        ASSERT_TRUE(user.waitUntil([wizard, name] {
            auto* frame = wizard->findChild<QWidget*>(name);
            return frame && frame->isVisible();
        }));
        auto* frame = user.child<QWidget>(wizard, name);
        for (const auto& [edit, value] : step.values)
            ASSERT_NO_FATAL_FAILURE(typeInto(frame, QString::fromLatin1(edit), value));
        // Only this frame has the extra round: "Weiter >" with the address empty, the box
        // answered, then the address typed and "Weiter >" again in the common path below.
        if (name == QLatin1String("AssiAbsKommFrame")) {
            // Without the address the box asks for it; the typing after it lands in "E-mail:".
            ASSERT_NO_FATAL_FAILURE(clickButton(wizard, QStringLiteral("Weiter >")));
            ASSERT_NO_FATAL_FAILURE(
                expectBox(QStringLiteral("Bitte tragen Sie erst die Emailadresse des Absenders ein."),
                          QStringLiteral("OK"), "wizard-no-address"));
            auto* address = user.child<QLineEdit>(frame, QStringLiteral("FE3"));
            ASSERT_NE(address, nullptr);
            user.typeOn(address, QStringLiteral("info@nord.example"));
            EXPECT_TRUE(user.waitUntil([address] { return address->text() == QStringLiteral("info@nord.example"); }))
                << user.onGui([address] { return address->text(); }).toStdString();
        }
        user.snapshot(wizard, QStringLiteral("wizard-") + name);
        ASSERT_NO_FATAL_FAILURE(clickButton(wizard, QStringLiteral("Weiter >")));
    }
    ASSERT_TRUE(user.waitUntil([wizard] {
        auto* frame = wizard->findChild<QWidget*>(QStringLiteral("AssiAbsSchlussFrame"));
        return frame && frame->isVisible();
    }));
    user.snapshot(wizard, QStringLiteral("wizard-end"));
    ASSERT_NO_FATAL_FAILURE(clickButton(wizard, QStringLiteral("Fertigstellen")));
    ASSERT_TRUE(user.waitForNoModal());

    // ID 1 is the first sender of an empty table; Firmenemail holds the address typed after the
    // box, so that input is proven to have landed.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Firma, Strasse, PLZ, Ort, Tel, Fax, Firmenemail, Web, Verfasser, Email, "
                                  "Host FROM Verfasser")),
              lines({QStringLiteral("1|Zeitung Nord|Hafenstraße 1|20095|Hamburg|040 1234|040 1235|info@nord.example|"
                                    "www.nord.example|Jana Kiel|jana@nord.example|127.0.0.1")}));
}

// Opens the sender screen, then the recipient screen, and picks the wizard's sender in the combo,
// which starts out with no recipients. Adds two recipients by dialog, then checks the count
// caption, the width of the navigation tree, the caption colour and the stored rows.
void MainRoadWalk::walkSenderAndRecipientScreens()
{
    TMainForm* main = mainWindow();
    ASSERT_NE(main, nullptr);
    auto* tree = user.child<TFlatTreeView>(main, QStringLiteral("NavTV1"));
    ASSERT_NE(tree, nullptr);

    user.clickItem(tree, QStringLiteral("Absenderdaten"));
    ASSERT_TRUE(user.waitUntil([main] {
        auto* screen = main->findChild<TAbsFrame*>();
        return screen && screen->isVisible();
    }));

    user.snapshot(main, QStringLiteral("senders"));
    user.clickItem(tree, QStringLiteral("Empfängerdaten"));
    ASSERT_TRUE(user.waitUntil([main] {
        auto* screen = main->findChild<TEmpfFrame*>();
        return screen && screen->isVisible();
    }));
    auto* screen = user.onGui([main] { return main->findChild<TEmpfFrame*>(); });
    auto* senders = user.child<QComboBox>(screen, QStringLiteral("FCB1"));
    ASSERT_NE(senders, nullptr);
    // The sender is chosen from the combo's list, as with the mouse: its arrow, then the entry.
    user.clickAt(senders, user.onGui([senders] { return QPoint(senders->width() - 6, senders->height() / 2); }));
    ASSERT_TRUE(user.waitUntil([senders] { return senders->view()->isVisible(); })) << "the sender list did not open";
    // The list takes no release within a double-click time of opening; a user clicks again.
    bool chosen = false;
    // Up to 30 tries, each waiting one double-click interval; the loop ends once the text matches
    // and the list has closed.
    for (int attempt = 0; attempt < 30 && !chosen; ++attempt) {
        user.clickItem(senders->view(), kSender);
        chosen =
            user.waitUntil([senders] { return senders->currentText() == kSender && !senders->view()->isVisible(); },
                           QApplication::doubleClickInterval());
    }
    ASSERT_TRUE(chosen) << "the sender could not be chosen from the list";
    auto* count = user.child<QLabel>(screen, QStringLiteral("Label6"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(user.waitUntil(
        [count] { return count->text() == QStringLiteral("Keine Empfänger für ausgewählten Absender"); }));

    ASSERT_NO_FATAL_FAILURE(
        addRecipient({QStringLiteral("Nordlicht GmbH"), QStringLiteral("Frau"), QStringLiteral("Inge"),
                      QStringLiteral("Ahrens"), QStringLiteral("inge.ahrens@example.org")}));
    // The empty Firma is skipped by addRecipient, so this recipient's firm stays empty, which
    // gives the "1||Herr" row below.
    ASSERT_NO_FATAL_FAILURE(addRecipient({QString(), QStringLiteral("Herr"), QStringLiteral("Ole"),
                                          QStringLiteral("Brandt"), QStringLiteral("ole.brandt@example.org")}));
    EXPECT_TRUE(user.waitUntil([count] {
        return count->text() == QStringLiteral("2 Empfänger für ausgewählten Absender");
    })) << user.onGui([count] { return count->text(); }).toStdString();
    user.snapshot(main, QStringLiteral("recipients"));
    // A hosted screen wider than the window leaves the tree its width.
    EXPECT_FALSE(user.onGui([tree] {
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QStringLiteral("Empfängerdaten"), Qt::MatchExactly | Qt::MatchRecursive);
        // A missing item also counts as squeezed, so a renamed node cannot make the check pass.
        return found.isEmpty() || tree->isTextCut(tree->indexFromItem(found.first()));
    })) << "the navigation tree is squeezed";
    // The count is written in white on the screen's colour, as every caption there.
    const auto brightest = [](QLabel* label) {
        const QImage shown = label->grab().toImage();
        int lightest = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                lightest = std::max(lightest, qGray(shown.pixel(x, y)));
        }
        return lightest;
    };
    auto* caption = user.child<QLabel>(screen, QStringLiteral("Label1"));
    // The grab runs inside onGui, since grabbing reads the widget.
    EXPECT_GE(user.onGui([&] { return brightest(count); }), 200);
    EXPECT_EQ(user.onGui([&] { return brightest(count); }), user.onGui([&] { return brightest(caption); }));
    // AbsenderID 1 ties both rows to the wizard's sender, and Send 1 comes from the checkbox
    // ticked in addRecipient.
    EXPECT_EQ(rows(QStringLiteral("SELECT AbsenderID, Firma, Anrede, Vorname, Name, Email, Send FROM Adressen "
                                  "ORDER BY ID")),
              lines({QStringLiteral("1|Nordlicht GmbH|Frau|Inge|Ahrens|inge.ahrens@example.org|1"),
                     QStringLiteral("1||Herr|Ole|Brandt|ole.brandt@example.org|1")}));
}

// Firma, Anrede, Vorname, Name, E-mail typed into the recipient dialog.
void MainRoadWalk::addRecipient(const QStringList& values)
{
    auto* dialog = openFromRecipientScreen<QDialog>(QStringLiteral("Hinzufügen"), QStringLiteral("EmpfModForm"));
    ASSERT_NE(dialog, nullptr);
    const char* edits[] = {"FE12", "FE1", "FE13", "FE2", "FE11"};
    for (int i = 0; i < values.size(); ++i) {
        if (!values[i].isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(typeInto(dialog, QString::fromLatin1(edits[i]), values[i]));
        }
    }
    auto* include = user.child<QCheckBox>(dialog, QStringLiteral("FCheckB1"));
    ASSERT_NE(include, nullptr);
    if (!user.onGui([include] { return include->isChecked(); })) {
        user.click(include);
        ASSERT_TRUE(user.waitUntil([include] { return include->isChecked(); }));
    }
    user.snapshot(dialog, QStringLiteral("recipient-dialog"));
    ASSERT_NO_FATAL_FAILURE(clickButton(dialog, QStringLiteral("OK")));
    ASSERT_TRUE(user.waitForNoModal());
}

void MainRoadWalk::walkImport()
{
    // Opens the import dialog from the recipient screen and picks the CSV through Qt's file
    // dialog. Maps the eight columns one by one, checks the preview and confirms the overwrite
    // question. The table must then hold exactly the three CSV rows.
    auto* import = openFromRecipientScreen<TImpForm>(QStringLiteral("Importieren"), QStringLiteral("ImpForm"));
    ASSERT_NE(import, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickButton(import, QStringLiteral("Öffnen")));

    // Found by type alone; Qt's own dialog is needed here, since its child widgets are looked up
    // by their object names below.
    auto* files = expectModal<QFileDialog>();
    ASSERT_NE(files, nullptr);
    // Qt's own dialog speaks German too.
    auto* lookIn = user.child<QLabel>(files, QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(user.onGui([lookIn] { return lookIn->text(); }), QStringLiteral("Suchen in:"));
    EXPECT_NE(user.button(files, QStringLiteral("Abbrechen")), nullptr);
    // The names of shortcuts, as menus and tool tips show them.
    EXPECT_EQ(user.onGui([] { return QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText); }),
              QStringLiteral("Strg+C"));
    user.snapshot(files, QStringLiteral("import-file"));
    ASSERT_NO_FATAL_FAILURE(typeInto(files, QStringLiteral("fileNameEdit"), csvFile));
    // Return accepts the file name; the import dialog then becomes the active modal window again.
    user.key(user.child<QLineEdit>(files, QStringLiteral("fileNameEdit")), Qt::Key_Return);
    ASSERT_NE(expectModal<TImpForm>(QStringLiteral("ImpForm")), nullptr);

    auto* columns = user.child<QTreeWidget>(import, QStringLiteral("LV1"));
    auto* fields = user.child<QTreeWidget>(import, QStringLiteral("LV2"));
    auto* mapped = user.child<QTreeWidget>(import, QStringLiteral("LV3"));
    ASSERT_TRUE(columns && fields && mapped);
    // 8 is the number of fields in the CSV header line.
    ASSERT_TRUE(user.waitUntil([columns] { return columns->topLevelItemCount() == 8; }));
    const std::pair<const char*, const char*> mapping[] = {
        {"Anrede", "Anrede"},  {"Vorname", "Vorname"}, {"Nachname", "Name"}, {"Firma", "Firma"},
        {"Straße", "Strasse"}, {"PLZ", "PLZ"},         {"Ort", "Ort"},       {"E-Mail", "Email"}};
    // After the k-th "Zuordnen" the mapped list holds k entries; waiting for that makes each
    // assignment land before the next pair is clicked.
    int done = 0;
    for (const auto& [column, field] : mapping) {
        SCOPED_TRACE(column);
        user.clickItem(columns, QString::fromUtf8(column));
        user.clickItem(fields, QString::fromUtf8(field));
        ASSERT_NO_FATAL_FAILURE(clickButton(import, QStringLiteral("Zuordnen")));
        ++done;
        ASSERT_TRUE(user.waitUntil([mapped, done] { return mapped->topLevelItemCount() == done; }));
    }
    user.snapshot(import, QStringLiteral("import-mapping"));
    ASSERT_NO_FATAL_FAILURE(clickButton(import, QStringLiteral("Weiter >>")));

    auto* check = expectModal<TImpCheckForm>(QStringLiteral("ImpCheckForm"));
    ASSERT_NE(check, nullptr);
    auto* preview = user.child<QTreeView>(check, QStringLiteral("LV1"));
    ASSERT_NE(preview, nullptr);
    // 3 data lines: the trailing blank line gives no row.
    EXPECT_EQ(user.onGui([preview] { return preview->model()->rowCount(); }), 3);
    user.snapshot(check, QStringLiteral("import-check"));
    ASSERT_NO_FATAL_FAILURE(clickButton(check, QStringLiteral("Importieren")));
    QString question;
    QMessageBox* box = user.waitForMessageBox(&question);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(question.startsWith(QStringLiteral("ACHTUNG!"))) << question.toStdString();
    user.snapshot(box, QStringLiteral("import-question"));
    ASSERT_TRUE(user.answer(box, QStringLiteral("Ja")));
    ASSERT_TRUE(user.waitForNoModal());

    auto* count = user.child<QLabel>(recipientScreen(), QStringLiteral("Label6"));
    EXPECT_TRUE(user.waitUntil([count] {
        return count->text() == QStringLiteral("3 Empfänger für ausgewählten Absender");
    })) << user.onGui([count] { return count->text(); }).toStdString();
    // The import replaced the two recipients typed before.
    EXPECT_EQ(rows(QStringLiteral("SELECT AbsenderID, Anrede, Vorname, Name, Firma, Strasse, PLZ, Ort, Email, Send "
                                  "FROM Adressen ORDER BY Email")),
              lines({QStringLiteral("1|Frau|Anna|Adam||Hauptstraße 1|10115|Berlin|anna.adam@example.org|1"),
                     QStringLiteral("1|Herr|Jürgen|Öztürk|Bäckerei \"Zum Korn\"; Filiale Nord|Mühlenweg 3|"
                                    "20095|Hamburg|juergen.oeztuerk@example.org|1"),
                     QStringLiteral("1||Karl|Bauer|Bauer & Co. KG||80331|München|karl.bauer@example.org|1")}));
}

void MainRoadWalk::walkNewsletter()
{
    // Picks the template, looks at its preview, types the subject, checks the summary and sends.
    // Then compares the three mails the server received with the recipients and the template's
    // images, and closes the status window.
    auto* templates = openFromRecipientScreen<TNewsForm>(QStringLiteral("Newsletter >>"), QStringLiteral("NewsForm"));
    ASSERT_NE(templates, nullptr);
    auto* list = user.child<QListWidget>(templates, QStringLiteral("FsFileListBox1"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(user.waitUntil(
        [list] { return !list->findItems(QStringLiteral("Monatsbrief.html"), Qt::MatchExactly).isEmpty(); }));
    user.clickItem(list, QStringLiteral("Monatsbrief.html"));

    user.snapshot(templates, QStringLiteral("template"));
    ASSERT_NO_FATAL_FAILURE(clickButton(templates, QStringLiteral("Vorschau")));
    auto* preview = expectModal<TNewsPreview>(QStringLiteral("NewsPreview"));
    ASSERT_NE(preview, nullptr);
    const QString title = user.onGui([preview] { return preview->windowTitle(); });
    EXPECT_TRUE(title.startsWith(QStringLiteral("NewsPreview - ")) &&
                title.endsWith(QStringLiteral("/Monatsbrief.html")))
        << title.toStdString();
    // The rest of the title after the prefix: "NewsPreview - /t/Monatsbrief.html" gives
    // "/t/Monatsbrief.html", which is later used for the check dialog and for the image folder.
    const QString templateFile = title.mid(QStringLiteral("NewsPreview - ").size());
    // The browser shows the file (the rich-text view's plain text, the browser's page title).
    auto* browser = user.child<QWidget>(preview, QStringLiteral("WB1"));
    ASSERT_NE(browser, nullptr);
    // Accepts either a rich-text view (plainText property) or a browser (title property), since
    // only the object name of the widget is known here.
    EXPECT_TRUE(user.waitUntil([browser] {
        return browser->property("plainText").toString().contains(QStringLiteral("Monatsbrief von")) ||
               browser->property("title").toString() == QStringLiteral("Monatsbrief");
    })) << "the preview shows nothing";
    user.snapshot(preview, QStringLiteral("preview"));
    ASSERT_NO_FATAL_FAILURE(clickButton(preview, QStringLiteral("Schließen")));
    ASSERT_NE(expectModal<TNewsForm>(QStringLiteral("NewsForm")), nullptr);

    ASSERT_NO_FATAL_FAILURE(clickButton(templates, QStringLiteral("Weiter >>")));
    auto* subject = expectModal<TBetreffForm>(QStringLiteral("BetreffForm"));
    ASSERT_NE(subject, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeInto(subject, QStringLiteral("FE1"), kSubject));
    user.snapshot(subject, QStringLiteral("subject"));
    // Return in the subject edit accepts the dialog, like its default button.
    user.key(user.child<QLineEdit>(subject, QStringLiteral("FE1")), Qt::Key_Return);

    auto* check = expectModal<TNewsCheckForm>(QStringLiteral("NewsCheckForm"));
    ASSERT_NE(check, nullptr);
    const QStringList labels = user.onGui([check] {
        QStringList texts;
        for (const QLabel* label : check->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    });
    EXPECT_TRUE(labels.contains(kSubject)) << labels.join(u'\n').toStdString();
    // The check dialog shows the path with native separators, so the expectation is converted the
    // same way.
    EXPECT_TRUE(labels.contains(QDir::toNativeSeparators(templateFile)))
        << "the check dialog names no newsletter: " << labels.join(u'\n').toStdString();
    user.snapshot(check, QStringLiteral("check"));
    ASSERT_NO_FATAL_FAILURE(clickButton(check, QStringLiteral("Senden")));
    ASSERT_TRUE(user.waitForNoModal());

    // The status window is not modal, so it is awaited as a plain window after the modal chain has
    // closed.
    auto* status = user.waitForWindow<TUserSP>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(user.waitUntil([status] {
        return status->Label1->text() == QStringLiteral("Übertragung abgeschlossen.");
    })) << user.onGui([status] { return status->Label1->text(); }).toStdString();

    user.snapshot(status, QStringLiteral("status"));
    // Compared by position, so the order in which the server received the mails matters: anna,
    // karl, juergen.
    const QList<QJsonObject> mails = server.messages();
    ASSERT_EQ(mails.size(), 3);
    const std::pair<const char*, const char*> expected[] = {
        {"anna.adam@example.org", "Anna Adam,"},
        {"karl.bauer@example.org", "Karl Bauer,"},
        {"juergen.oeztuerk@example.org", "Jürgen Öztürk,"},
    };
    // The images the template folder provides; each mail must carry them in the multipart/related
    // shape named below, one HTML part followed by three images.
    const QJsonArray images = MonatsbriefImages(QFileInfo(templateFile).path());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject& mail = mails[i];
        EXPECT_EQ(mail[QStringLiteral("mail_from")].toString(), QStringLiteral("info@nord.example"));
        EXPECT_EQ(mail[QStringLiteral("rcpt_tos")].toArray(), QJsonArray{QString::fromUtf8(expected[i].first)});
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), kSubject);
        const QString html = mail[QStringLiteral("body")].toString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(expected[i].second))) << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Monatsbrief von Zeitung Nord")));
        EXPECT_FALSE(html.contains(QStringLiteral("<#")));
        EXPECT_TRUE(
            PassesMimeCheck(mail[QStringLiteral("raw")].toString().toUtf8(),
                            QJsonObject{{QStringLiteral("shape"),
                                         QStringLiteral("multipart/related(text/html,image/png,image/gif,image/gif)")},
                                        {QStringLiteral("subject"), kSubject},
                                        {QStringLiteral("images"), images}}));
    }
    // The main window frees a closed status window.
    const QPointer<TUserSP> watched = user.onGui([status] { return QPointer<TUserSP>(status); });
    ASSERT_NO_FATAL_FAILURE(clickButton(status, QStringLiteral("OK")));
    ASSERT_TRUE(user.waitUntil([watched] { return !watched || !watched->isVisible(); }));
}

void MainRoadWalk::walkLogAndPrinting()
{
    // Opens the single send log from the navigation tree and checks its text and its file. Prints
    // it twice: once to Qt's print preview, which is checked for German tool names and closed with
    // Escape, and once to a PDF whose text is read back.
    TMainForm* main = mainWindow();
    auto* tree = user.child<QTreeWidget>(main, QStringLiteral("NavTV1"));
    QString logTitle;
    // The lambda stores the log node's title on the pass that succeeds; the title is needed for
    // the double click and for the PDF name.
    ASSERT_TRUE(user.waitUntil([tree, &logTitle] {
        const QList<QTreeWidgetItem*> logs = tree->findItems(QStringLiteral("Protokolle"), Qt::MatchExactly);
        if (logs.isEmpty() || logs.first()->childCount() != 1)
            return false;
        logTitle = logs.first()->child(0)->text(0);
        return true;
    })) << "the send log has no node";
    EXPECT_TRUE(logTitle.startsWith(QStringLiteral("News "))) << logTitle.toStdString();
    user.doubleClickItem(tree, logTitle);

    auto* viewer = user.waitForWindow<TLogViewForm>();
    ASSERT_NE(viewer, nullptr);
    const QString logText = user.onGui([viewer] { return viewer->RE1->toPlainText(); });
    for (const char* address : {"anna.adam@example.org", "karl.bauer@example.org", "juergen.oeztuerk@example.org"})
        EXPECT_TRUE(logText.contains(QString::fromLatin1(address))) << address;
    // Exactly one file, since there has been exactly one send.
    const QStringList logFiles = QDir(account.workFolder() + QStringLiteral("/Log")).entryList(QDir::Files);
    EXPECT_EQ(logFiles.size(), 1) << logFiles.join(u' ').toStdString();

    user.snapshot(main, QStringLiteral("main-with-log"));
    user.snapshot(viewer, QStringLiteral("log-viewer"));
    // The print preview first: Qt's dialog, in German.
    ASSERT_NO_FATAL_FAILURE(clickButton(viewer, QStringLiteral("Drucken")));
    auto* choice = expectModal<TPrintOptionsDialog>(QStringLiteral("PrintOptionsDialog"));
    ASSERT_NE(choice, nullptr);
    user.click(choice->PreviewChoice);
    ASSERT_TRUE(user.waitUntil([choice] { return choice->PreviewChoice->isChecked(); }));
    ASSERT_NO_FATAL_FAILURE(clickButton(choice, QStringLiteral("OK")));
    auto* printPreview = expectModal<QPrintPreviewDialog>();
    ASSERT_NE(printPreview, nullptr);
    const QStringList tools = user.onGui([printPreview] {
        QStringList texts;
        for (const QAction* action : printPreview->findChildren<QAction*>())
            texts << action->text();
        return texts;
    });
    for (const char* tool : {"Nächste Seite", "Seite anpassen", "Querformat", "Seite einrichten", "Drucken"})
        EXPECT_TRUE(tools.contains(QString::fromUtf8(tool))) << tool << " in " << tools.join(u'|').toStdString();
    user.snapshot(printPreview, QStringLiteral("print-preview"));
    user.key(printPreview, Qt::Key_Escape);
    ASSERT_TRUE(user.waitForNoModal());

    ASSERT_NO_FATAL_FAILURE(clickButton(viewer, QStringLiteral("Drucken")));
    auto* options = expectModal<TPrintOptionsDialog>(QStringLiteral("PrintOptionsDialog"));
    ASSERT_NE(options, nullptr);
    user.click(options->PdfChoice);
    ASSERT_TRUE(user.waitUntil([options] { return options->PdfChoice->isChecked(); }));
    // The path the dialog offers by default; the checks below need its folder to exist and its
    // name to be the log title plus ".pdf".
    const QString pdfFile = user.onGui([options] { return options->PdfFile->text(); });
    // A fresh home folder has no documents folder: the file is offered in a folder that exists.
    EXPECT_TRUE(QFileInfo(QFileInfo(pdfFile).path()).isDir()) << pdfFile.toStdString();
    EXPECT_EQ(QFileInfo(pdfFile).fileName(), logTitle + QStringLiteral(".pdf"));
    user.snapshot(options, QStringLiteral("print-options"));
    ASSERT_NO_FATAL_FAILURE(clickButton(options, QStringLiteral("OK")));
    // If a box blocks instead, its text becomes the failure message.
    ASSERT_TRUE(user.waitForNoModal()) << user.onGui([] {
                                                  auto* box =
                                                      qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                                                  return box ? box->text() : QString();
                                              })
                                              .toStdString();
    // Waits for content rather than for the file to appear, since the file can exist before it has
    // been written.
    ASSERT_TRUE(user.waitUntil([pdfFile] { return QFileInfo(pdfFile).size() > 0; })) << pdfFile.toStdString();
    const QString printed = pdfText(pdfFile);
    EXPECT_TRUE(printed.contains(QStringLiteral("anna.adam@example.org"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("juergen.oeztuerk@example.org")));

    ASSERT_NO_FATAL_FAILURE(clickButton(viewer, QStringLiteral("Schließen")));
    ASSERT_TRUE(user.waitUntil([viewer] { return !viewer->isVisible(); }));
}

void MainRoadWalk::walkSettings()
{
    // Opens the settings through the menu, checks the names of its first two tabs and cancels, so
    // nothing is saved.
    ASSERT_TRUE(user.chooseMenu(mainWindow(), QStringLiteral("Erweitert"), QStringLiteral("Einstellungen...")));
    auto* settings = expectModal<TOptionForm>(QStringLiteral("OptionForm"));
    ASSERT_NE(settings, nullptr);
    auto* tabs = user.child<QTabBar>(settings, QStringLiteral("FTC1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(user.onGui([tabs] {
        return QStringList{tabs->tabText(0), tabs->tabText(1)};
    }),
              (QStringList{QStringLiteral("Verzeichnise"), QStringLiteral("Verbindung")}));
    user.snapshot(settings, QStringLiteral("settings"));
    ASSERT_NO_FATAL_FAILURE(clickButton(settings, QStringLiteral("Abbrechen")));
    ASSERT_TRUE(user.waitForNoModal());
}

// Reads both tables first, backs up into a new home subfolder and restores that archive.
// Afterwards the tables must read the same, and the restored files must match the archive's
// members byte for byte.
void MainRoadWalk::walkBackupAndRestore()
{
    const QString sql = QStringLiteral("SELECT * FROM Verfasser ORDER BY ID");
    const QString recipientsSql = QStringLiteral("SELECT * FROM Adressen ORDER BY ID");
    const QStringList senders = databaseRows(account.databaseFolder(), sql);
    const QStringList recipients = databaseRows(account.databaseFolder(), recipientsSql);
    const QString target = account.path(QStringLiteral("home/Sicherung"));
    // Created before the picker opens, so the folder tree lists it.
    ASSERT_TRUE(QDir().mkpath(target));
    // The name the backup is expected to give its archive: the current day as day.month.year with
    // dots.
    const QString archiveName = QStringLiteral("BackupNews_") +
                                QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".zip");

    // "Sichern": the folder picker comes up over the progress window; the folder is clicked.
    ASSERT_TRUE(user.chooseMenu(mainWindow(), QStringLiteral("Erweitert"),
                                QStringList{QStringLiteral("Datensicherung"), QStringLiteral("Sichern")}));
    auto* picker = expectModal<TPathSelectForm>(QStringLiteral("PathSelectForm"));
    ASSERT_NE(picker, nullptr);
    ASSERT_NO_FATAL_FAILURE(expectAboveProgress(picker, "the folder picker"));
    auto* tree = user.child<TFsDirectoryTree>(picker, QStringLiteral("FsDT1"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NO_FATAL_FAILURE(openHomeFolder(tree));
    ASSERT_NO_FATAL_FAILURE(keyDownTo(tree, QStringLiteral("Sicherung")));
    ASSERT_TRUE(user.waitUntil([tree, target] { return tree->directory() == target; }))
        << user.onGui([tree] { return tree->directory(); }).toStdString();
    user.snapshotScreen(QStringLiteral("backup-target"));
    ASSERT_NO_FATAL_FAILURE(clickButton(picker, QStringLiteral("OK")));
    ASSERT_NO_FATAL_FAILURE(
        expectBox(QStringLiteral("Sicherung wurde erfolgreich abgeschlossen."), QStringLiteral("OK"), "backup-done"));
    ASSERT_TRUE(user.waitForNoModal());
    // The archive must lie in the picked folder under the expected name.
    ASSERT_TRUE(QFileInfo(target + u'/' + archiveName).isFile());

    // "Einspielen" of that archive, picked by mouse, the question answered.
    ASSERT_TRUE(user.chooseMenu(mainWindow(), QStringLiteral("Erweitert"),
                                QStringList{QStringLiteral("Datensicherung"), QStringLiteral("Einspielen")}));
    auto* archivePicker = expectModal<TDirDialogForm>(QStringLiteral("DirDialogForm"));
    ASSERT_NE(archivePicker, nullptr);
    auto* folders = user.child<TFsDirectoryTree>(archivePicker, QStringLiteral("FsDT1"));
    auto* files = user.child<TFsFileListBox>(archivePicker, QStringLiteral("FsFileListBox1"));
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(files, nullptr);
    ASSERT_NO_FATAL_FAILURE(openHomeFolder(folders));
    ASSERT_NO_FATAL_FAILURE(keyDownTo(folders, QStringLiteral("Sicherung")));
    ASSERT_TRUE(
        user.waitUntil([files, archiveName] { return !files->findItems(archiveName, Qt::MatchExactly).isEmpty(); }));
    user.clickItem(files, archiveName);
    user.snapshotScreen(QStringLiteral("restore-archive"));
    ASSERT_NO_FATAL_FAILURE(clickButton(archivePicker, QStringLiteral("OK")));
    // Matched exactly, including the two spaces on each side of the quoted name.
    ASSERT_NO_FATAL_FAILURE(expectBox(QStringLiteral("Wollen Sie die Sicherungsdatei  \"") + archiveName +
                                          QStringLiteral("\"  jetzt einspielen?"),
                                      QStringLiteral("Ja"), "restore-question"));
    ASSERT_NO_FATAL_FAILURE(expectBox(QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!"),
                                      QStringLiteral("OK"), "restore-done"));
    ASSERT_TRUE(user.waitForNoModal());
    // The restored database is connected again: the recipient screen opens by a click.
    TMainForm* main = mainWindow();
    ASSERT_NE(main, nullptr);
    user.clickItem(user.child<TFlatTreeView>(main, QStringLiteral("NavTV1")), QStringLiteral("Empfängerdaten"));
    ASSERT_TRUE(user.waitUntil([main] {
        auto* screen = main->findChild<TEmpfFrame*>();
        return screen && screen->isVisible();
    }));

    // The same queries as before the backup, so every sender and recipient column must have
    // survived the round trip.
    EXPECT_EQ(lines(databaseRows(account.databaseFolder(), sql)), lines(senders));
    EXPECT_EQ(lines(databaseRows(account.databaseFolder(), recipientsSql)), lines(recipients));
    // The database files are the archive's members.
    const QString unpacked = account.path(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    QProcess unzip;
    // -q keeps unzip quiet, and -d unpacks into a fresh folder, apart from the live database
    // folder.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-q"), target + u'/' + archiveName, QStringLiteral("-d"), unpacked});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    for (const char* name : {"Verfasser.ADT", "Adressen.ADT"}) {
        QFile restored(account.databaseFolder() + u'/' + QLatin1String(name));
        QFile member(unpacked + u'/' + QLatin1String(name));
        ASSERT_TRUE(restored.open(QIODevice::ReadOnly) && member.open(QIODevice::ReadOnly)) << name;
        // Equal bytes show that the restore put the archive's files in place unchanged.
        EXPECT_TRUE(restored.readAll() == member.readAll()) << name;
    }
}

void MainRoadWalk::walkQuit()
{
    // Quits through the menu; the wait passes once no TMainForm is left among the top-level
    // windows.
    ASSERT_TRUE(user.chooseMenu(mainWindow(), QStringLiteral("Bearbeiten"), QStringLiteral("Beenden")));
    EXPECT_TRUE(user.waitUntil([] { return findMainWindow() == nullptr; }));
}

TEST_F(MainRoadWalk, ANewUserSetsUpImportsSendsPrintsTheLogAndQuits)
{
    // Set by the script as its last step; the main thread keeps serving events until then.
    std::atomic<bool> walked{false};
    // The script drives the windows from its own thread while this thread runs the program. It
    // stops at the first stretch that fails, fatally or not, and then ends the program either way.
    std::thread script([&] {
        const std::pair<const char*, void (MainRoadWalk::*)()> stretches[] = {
            {"first start: the sender wizard", &MainRoadWalk::walkWizard},
            {"sender and recipient screens, two recipients", &MainRoadWalk::walkSenderAndRecipientScreens},
            {"CSV import", &MainRoadWalk::walkImport},
            {"newsletter to the local server", &MainRoadWalk::walkNewsletter},
            {"send log and printing", &MainRoadWalk::walkLogAndPrinting},
            {"settings dialog", &MainRoadWalk::walkSettings},
            {"backup and restore", &MainRoadWalk::walkBackupAndRestore},
            {"quit", &MainRoadWalk::walkQuit},
        };
        for (const auto& [name, stretch] : stretches) {
            SCOPED_TRACE(name);
            (this->*stretch)();
            // Checked after each stretch, so a lost input is reported under that stretch's trace.
            EXPECT_TRUE(user.inputsArrived()) << "an input missed its widget";
            if (HasFailure())
                break;
        }
        // Runs whether the walk finished or broke off, so the program's loop returns in both
        // cases.
        user.endProgram([] { return static_cast<QWidget*>(findMainWindow()); });
        walked = true;
    });

    KubNewsProgramSeams seams;
    // The lock file lives in the temporary run folder, so it comes and goes with the test account.
    seams.start.lockFile = account.path(QStringLiteral("run/kubNEWSLETTER.lock"));
    const quint16 port = server.port();
    // Wraps the program's own factory and changes only the port, since the wizard typed a host but
    // no port; the mails therefore reach the local server.
    seams.createRun = [port](SendRunRequest request) {
        request.settings.Port = port;
        return CreateSendRunThread(std::move(request));
    };
    // Blocks until the program's loop ends, after walkQuit or after endProgram.
    const int exitCode = RunKubNewsProgram(seams);
    // The script may still read the last state after the program's loop has ended.
    while (!walked)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Joined only after the flag is set, so the script's last reads have been served by the loop
    // above.
    script.join();
    EXPECT_EQ(exitCode, 0);
}

} // namespace
