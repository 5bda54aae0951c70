/*
 * Measures, in a live window, how long a collection takes to open and how long a search takes to
 * fill the list. An application-wide event filter stamps paints; each measurement turns the event
 * loop until a condition holds and painting has stopped, then subtracts its start stamp from the
 * last paint's. A search takes its start stamp from a signal of the folder panel, not from the
 * keystrokes. Typed and cleared searches alternate, so each run should hand the next an empty
 * field and the full list.
 */
#include "OpenAndSearchFigures.h"

#include "ComicGenerator.h"
#include "Median.h"

#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace cv::bench
{
namespace
{

constexpr int kRuns = 3;
constexpr qint64 kIdleNs = 50'000'000;
constexpr int kGiveUpMs = 120'000;

// Notes when any widget of the application last painted, on one clock.
class PaintClock final : public QObject
{
public:
    PaintClock()
    {
        // The clock has to run before the filter goes in, because eventFilter reads it at each
        // paint.
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~PaintClock() override { qApp->removeEventFilter(this); }
    PaintClock(const PaintClock&) = delete;
    PaintClock& operator=(const PaintClock&) = delete;

    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 lastPaint() const { return m_lastPaint; }
    qint64 firstPaint() const { return m_firstPaint; }

    // Turns the event loop until `ready` holds and nothing has painted for 50 ms; answers when
    // the last paint was (or -1 when `ready` never held).
    qint64 untilIdleAfter(const std::function<bool()>& ready) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kGiveUpMs) {
            // qWait handles events, so the paints and signals that `ready` depends on arrive
            // during this call.
            QTest::qWait(2);
            // Answering with the paint's stamp rather than the present time keeps the idle wait
            // out of the figure: a last paint at 800 ms is noticed at about 850 ms and still gives
            // 800.
            if (ready() && now() - m_lastPaint >= kIdleNs)
                return m_lastPaint;
        }
        return -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // The filter sees the event before the widget does, so the stamp marks the start of a
            // paint and leaves out its duration.
            m_lastPaint = m_clock.nsecsElapsed();
            if (m_firstPaint < 0)
                m_firstPaint = m_lastPaint;
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_lastPaint = 0;
    qint64 m_firstPaint = -1;
};

// ScaleBenchmark.cpp reads these lines back with a pattern: a name without spaces, an unsigned
// number, then the unit. Another shape would drop the figure from its growth.
void print(const char* name, double ms)
{
    std::printf("%s: %.3f ms\n", name, ms);
    std::fflush(stdout);
}

// One search of the window: `input` types into the field; the figure runs from the moment the
// window starts the search (it rebuilds its folders) until the list is filled and painted.
class TimedSearch
{
public:
    explicit TimedSearch(mainwindow::CBLayoutWindowController& window)
        : m_lists(*window.lists())
    {
    }

    // Milliseconds, or -1 when no search ran or its list never showed.
    double run(const std::function<void()>& input)
    {
        PaintClock clock;
        qint64 started = -1;
        bool shown = false;
        mainwindow::FolderPanelController& folders = m_lists.folders();
        const QMetaObject::Connection starting =
            QObject::connect(&folders, &mainwindow::FolderPanelController::treeAboutToBeRebuilt,
                             [&] { started = clock.now(); });
        // A folder selected before the rebuild began does not end the wait.
        const QMetaObject::Connection selecting =
            QObject::connect(&folders, &mainwindow::FolderPanelController::folderSelected,
                             [&] { shown = started >= 0; });
        // Both connections must exist by now, since the search may already start while the keys
        // are being sent.
        input();
        const qint64 painted = clock.untilIdleAfter([&] { return shown; });
        // The lambdas hold references to locals of this call, so they must be gone before it
        // returns.
        QObject::disconnect(starting);
        QObject::disconnect(selecting);
        if (painted < 0 || started < 0)
            return -1;
        // The last paint can be older than the search's start if nothing was painted since; that
        // counts as 0, because a negative result means failure to the caller.
        return double(std::max(painted - started, qint64(0))) / 1e6;
    }

    int shownRows() const { return m_lists.list().model().rowCount(); }

private:
    mainwindow::DocumentLists& m_lists;
};

} // namespace

FirstOpen timeFirstOpen(const std::function<bool()>& open, const std::function<bool()>& ready)
{
    PaintClock clock;
    const qint64 started = clock.now();
    if (!open())
        return {};
    const qint64 painted = clock.untilIdleAfter(ready);
    if (painted < 0)
        return {};
    // The filter was in place before `open` ran, so a loading panel painted during the opening is
    // caught too.
    return {double(painted - started) / 1e6,
            clock.firstPaint() < 0 ? -1 : double(clock.firstPaint() - started) / 1e6};
}

void quickSearchFigures(mainwindow::CBLayoutWindowController& window,
                        const std::function<void()>& selectAll)
{
    QLineEdit* field = window.lists()->searchField();
    if (!field) {
        std::fprintf(stderr, "quick search: no search field\n");
        return;
    }
    TimedSearch search(window);
    const int all = search.shownRows();
    // A writer's surname, which a few dozen comics of the generated collection carry.
    const QString surname = personName(1234);
    std::vector<double> typed, cleared;
    bool filtered = true;
    bool restored = true;
    for (int run = 0; run < kRuns; ++run) {
        selectAll();
        typed.push_back(search.run([&] {
            field->setFocus();
            QTest::keyClicks(field, surname);
        }));
        const int found = search.shownRows();
        // The count must lie strictly between none and all: 0 rows or the full list both mean the
        // filter did not work. One bad run spoils the whole figure.
        filtered = filtered && found > 0 && found < all;
        selectAll();
        cleared.push_back(search.run([&] {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
        }));
        restored = restored && search.shownRows() == all;
    }
    // A single failed run discards the figure, since a median could hide it: -1, 700 and 720 would
    // still give 700.
    const auto failed = [](const std::vector<double>& times) {
        return std::any_of(times.begin(), times.end(), [](double ms) { return ms < 0; });
    };
    if (!filtered || failed(typed))
        std::fprintf(stderr, "quick_search_typed_100k: the list did not show the comics found\n");
    else
        print("quick_search_typed_100k", median(typed));
    if (!restored || failed(cleared))
        std::fprintf(stderr, "quick_search_cleared_100k: the list did not show every comic\n");
    else
        print("quick_search_cleared_100k", median(cleared));
}

} // namespace cv::bench
