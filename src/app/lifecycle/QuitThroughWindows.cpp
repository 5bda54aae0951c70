#include "app/lifecycle/QuitThroughWindows.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <chrono>
#include <memory>

namespace cv::app
{

namespace
{

using namespace std::chrono_literals;

// How often and how long the quit waits for the windows over the database to go.
constexpr auto kPoll = 50ms;
constexpr int kPolls = 200;

// The window whose menu bar holds the item.
QWidget* windowOf(const QAction& item)
{
    for (QObject* object : item.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object))
            for (QObject* owner : menu->menuAction()->associatedObjects())
                if (auto* widget = qobject_cast<QWidget*>(owner))
                    return widget->window();
    return nullptr;
}

// The modal windows shown, each running a loop of its own.
int modalWindowsShown()
{
    int shown = 0;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isModal())
            ++shown;
    return shown;
}

// Asks the top modal window to close, then looks again; `quit` runs once none is left and the
// loops they ran have returned: a closed window's loop may still be on the stack under a call
// that turns the events itself, and quitting there would free the window under its own loop.
void quitOnceWindowsGone(const std::shared_ptr<std::function<void()>>& quit, int pollsLeft,
                         int outerLoopLevel)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && QThread::currentThread()->loopLevel() <= outerLoopLevel) {
        (*quit)();
        return;
    }
    if (pollsLeft == 0) {
        QApplication::beep();
        return;
    }
    // A progress sheet stops its job and goes once the job has ended; the window under it goes at
    // the next look.
    if (modal)
        modal->close();
    QTimer::singleShot(kPoll, QCoreApplication::instance(), [quit, pollsLeft, outerLoopLevel] {
        quitOnceWindowsGone(quit, pollsLeft - 1, outerLoopLevel);
    });
}

// Takes the Quit keys that a modal window over the item's window would swallow: the item's own
// shortcut is blocked while such a window runs.
class QuitKeys final : public QObject
{
public:
    explicit QuitKeys(QAction& item)
        : QObject(&item)
        , m_item(item)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        if (!m_item.shortcuts().contains(pressed))
            return false;
        QWidget* window = windowOf(m_item);
        if (!window || !window->isVisible() || !m_item.isEnabled() || !modalWindowOver(*window))
            return false;
        m_item.trigger();
        return true;
    }

private:
    QAction& m_item;
};

} // namespace

QList<QKeySequence> quitKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (keys.isEmpty())
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    return keys;
}

bool modalWindowOver(const QWidget& window)
{
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &window || !top->isVisible() || !top->isModal())
            continue;
        if (top->windowModality() == Qt::ApplicationModal)
            return true;
        for (const QWidget* owner = top->parentWidget(); owner; owner = owner->parentWidget())
            if (owner == &window)
                return true;
    }
    return false;
}

void bindQuit(QAction& item, std::function<void()> quit)
{
    if (!quit)
        return;
    new QuitKeys(item);
    auto command = std::make_shared<std::function<void()>>(std::move(quit));
    // Run once the key press or click that chose the item has been handled; the application, not
    // the menu, carries the call, since quitting takes the menu's window away.
    QObject::connect(&item, &QAction::triggered, &item, [command] {
        // The level of the loop under every modal window shown now.
        const int outerLoopLevel =
            std::max(0, QThread::currentThread()->loopLevel() - modalWindowsShown());
        QTimer::singleShot(0, QCoreApplication::instance(), [command, outerLoopLevel] {
            quitOnceWindowsGone(command, kPolls, outerLoopLevel);
        });
    });
}

} // namespace cv::app
