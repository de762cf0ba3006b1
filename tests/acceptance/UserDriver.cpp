/*
 * Drives the application's widgets as a user would, from a script thread separate from the GUI.
 * Inputs are queued onto the GUI event loop with post and arrive as synthesized mouse and key
 * events on the top-level window, so focus and modal blocking behave as for real input. Queries
 * run through onGui and return their values to the script thread. A queued input whose target has
 * gone, is hidden or is off screen does not fail the call but sets m_inputLost. Because inputs run
 * later, callers follow them with waitUntil or a helper built on it, which polls until a deadline.
 */
#include "UserDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

QString withoutMnemonic(QString text)
{
    // Every ampersand is dropped so callers give the label as shown, e.g. "&Save" matches "Save".
    return text.remove(u'&');
}

QModelIndex findItem(const QAbstractItemView* view, const QString& text)
{
    const QAbstractItemModel* model = view->model();
    // match needs a valid start index, so an absent or empty model gives an invalid index instead.
    if (!model || model->rowCount() == 0)
        return {};
    // The search starts at row 0, column 0 and, with MatchRecursive, goes down through children in
    // that column only. It stops at the first exact, case-sensitive hit on the display text.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                               Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Input goes to the window as the window system delivers it: the window finds the widget under
// the pointer or with the focus, and a window that a modal dialog blocks takes nothing.
QWindow* windowOf(QWidget* widget)
{
    return widget->window()->windowHandle();
}

void mouseOnWindow(QWidget* widget, const QPoint& position, bool twice)
{
    QWidget* top = widget->window();
    // The point is mapped into top-level coordinates because the event enters through the window,
    // which then picks the widget under the pointer.
    const QPoint inWindow = widget->mapTo(top, position);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    // A double click is sent as a full click followed by the double-click sequence.
    if (twice)
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
}

// Whether the widget still exists, decided on the GUI thread by its address alone. The script
// thread holds plain pointers that a queued input may have made stale; even a QPointer taken
// there would read the object.
bool isLive(const QWidget* widget)
{
    // allWidgets is only searched by address, so a stale pointer is never dereferenced.
    return widget && QApplication::allWidgets().contains(const_cast<QWidget*>(widget));
}

} // namespace

bool UserDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so a condition already true succeeds even with
    // a zero timeout.
    while (!onGui(condition)) {
        if (deadline.hasExpired())
            return false;
        // The poll interval only; the bound above decides.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

QMessageBox* UserDriver::waitForMessageBox(QString* text)
{
    QMessageBox* box = waitForModal<QMessageBox>();
    if (box && text)
        *text = onGui([box] { return isLive(box) ? box->text() : QString(); });
    return box;
}

bool UserDriver::waitForNoModal()
{
    return waitUntil([] { return QApplication::activeModalWidget() == nullptr; });
}

QAbstractButton* UserDriver::button(QWidget* parent, const QString& text)
{
    return onGui([=]() -> QAbstractButton* {
        if (!isLive(parent))
            return nullptr;
        for (QAbstractButton* each : parent->findChildren<QAbstractButton*>()) {
            // Hidden buttons are skipped, and the first visible button with a matching label wins.
            if (each->isVisible() && withoutMnemonic(each->text()) == text)
                return each;
        }
        return nullptr;
    });
}

void UserDriver::post(std::function<void()> input)
{
    // This returns at once, and inputs run on the GUI thread in the order they were posted.
    QMetaObject::invokeMethod(qApp, std::move(input), Qt::QueuedConnection);
}

void UserDriver::click(QWidget* widget)
{
    // A null point makes clickAt aim at the widget's centre.
    clickAt(widget, QPoint());
}

void UserDriver::clickAt(QWidget* widget, const QPoint& position)
{
    post([this, widget, position] {
        if (!isLive(widget) || !widget->isVisible()) {
            // By the time this runs the caller has moved on, so the failure is recorded in
            // m_inputLost instead of returned.
            m_inputLost = true;
            return;
        }
        mouseOnWindow(widget, position.isNull() ? widget->rect().center() : position, false);
    });
}

void UserDriver::clickItemAt(QAbstractItemView* view, const QString& text, bool twice)
{
    post([this, view, text, twice] {
        const QModelIndex index = isLive(view) ? findItem(view, text) : QModelIndex();
        const QRect rect = index.isValid() ? view->visualRect(index) : QRect();
        // A user cannot click an item that is not on the screen.
        if (!rect.isValid() || !view->viewport()->rect().contains(rect.center())) {
            m_inputLost = true;
            return;
        }
        // visualRect is in viewport coordinates, so the click is mapped from the viewport and not
        // from the view.
        mouseOnWindow(view->viewport(), rect.center(), twice);
    });
}

void UserDriver::clickItem(QAbstractItemView* view, const QString& text)
{
    clickItemAt(view, text, false);
}

void UserDriver::doubleClickItem(QAbstractItemView* view, const QString& text)
{
    clickItemAt(view, text, true);
}

void UserDriver::type(QWidget* widget, const QString& text)
{
    // Clicking first gives the widget focus, since key events go to the window's focus widget.
    click(widget);
    typeOn(widget, text);
}

void UserDriver::typeOn(QWidget* widget, const QString& text)
{
    post([this, widget, text] {
        if (!isLive(widget)) {
            m_inputLost = true;
            return;
        }
        QWindow* window = windowOf(widget);
        // QTest spells only ASCII; other characters come as the key a German keyboard sends.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(window, char(c.unicode()));
            } else {
                for (const bool press : {true, false})
                    QTest::simulateEvent(window, press, c.toUpper().unicode(), Qt::NoModifier, QString(c), false);
            }
        }
    });
}

void UserDriver::key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    post([this, widget, key, modifiers] {
        if (!isLive(widget)) {
            m_inputLost = true;
            return;
        }
        QTest::keyClick(windowOf(widget), key, modifiers);
    });
}

bool UserDriver::chooseMenu(QMainWindow* window, const QString& menu, const QString& entry)
{
    return chooseMenu(window, menu, QStringList{entry});
}

bool UserDriver::chooseMenu(QMainWindow* window, const QString& menu, const QStringList& path)
{
    // Nothing is posted if the menu bar has no menu with this label.
    QMenu* popup = onGui([=]() -> QMenu* {
        for (QAction* action : window->menuBar()->actions()) {
            if (action->menu() && withoutMnemonic(action->text()) == menu)
                return action->menu();
        }
        return nullptr;
    });
    if (!popup)
        return false;
    post([this, window, popup] {
        QMenuBar* bar = window->menuBar();
        const QRect place = bar->actionGeometry(popup->menuAction());
        // The geometry is invalid when the menu's bar entry is not laid out, e.g. when it is
        // hidden.
        if (!place.isValid()) {
            m_inputLost = true;
            return;
        }
        mouseOnWindow(bar, place.center(), false);
    });
    QMenu* top = popup;
    for (const QString& entry : path) {
        // Each level must be open before its entry is clicked, or the click lands on nothing.
        if (!waitUntil([popup] { return popup->isVisible(); }))
            return false;
        // The submenu is looked up before the click is posted, because the click may close the
        // chain. A null result means a leaf or an unknown entry, and either one ends the walk.
        QMenu* submenu = onGui([popup, entry]() -> QMenu* {
            for (QAction* action : popup->actions()) {
                if (withoutMnemonic(action->text()) == entry)
                    return action->menu();
            }
            return nullptr;
        });
        post([this, popup, entry] {
            for (QAction* action : popup->actions()) {
                if (withoutMnemonic(action->text()) == entry) {
                    mouseOnWindow(popup, popup->actionGeometry(action).center(), false);
                    return;
                }
            }
            m_inputLost = true;
        });
        if (!submenu)
            break;
        popup = submenu;
    }
    // Success means the top popup closed within the wait after the last entry was clicked.
    return waitUntil([top] { return !top->isVisible(); });
}

bool UserDriver::answer(QMessageBox* box, const QString& buttonText)
{
    QAbstractButton* choice = button(box, buttonText);
    if (!choice)
        return false;
    click(choice);
    // A box that was deleted counts as answered, the same as one that is hidden.
    return waitUntil([box] { return !isLive(box) || !box->isVisible(); });
}

void UserDriver::snapshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("KUB_WALK_SHOTS");
    if (folder.isEmpty() || !window)
        return;
    // Shots share one counter across both snapshot methods. For example, the third shot named
    // "start" becomes folder/03-start.png.
    const QString file = QStringLiteral("%1/%2-%3.png").arg(folder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    // Queued behind the inputs so far, so the window shows what they did.
    onGui([window, file] {
        // mkpath also creates folders named inside the shot name.
        QDir().mkpath(QFileInfo(file).path());
        window->grab().save(file);
    });
}

void UserDriver::snapshotScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("KUB_WALK_SHOTS");
    if (folder.isEmpty())
        return;
    const QString file = QStringLiteral("%1/%2-%3.png").arg(folder).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    onGui([file] {
        QDir().mkpath(QFileInfo(file).path());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(file);
    });
}

void UserDriver::endProgram(const std::function<QWidget*()>& mainWindow)
{
    const QDeadlineTimer deadline(kWaitMs);
    // Each round closes one layer: the active modal is rejected or closed, otherwise the main
    // window is closed. This repeats while mainWindow still returns a widget, up to kWaitMs.
    while (!deadline.hasExpired() && onGui(mainWindow)) {
        post([mainWindow] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            } else if (QWidget* main = mainWindow()) {
                main->close();
            }
        });
        // This gives the posted close, and any dialog it raises, time to run before the next
        // check.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
