// Edit Multiple Comics over every comic of the scale database, one figure for opening the window
// and one for saving each kind of field, typed into the real window offscreen.

#include "MultipleEditFigures.h"

#include "Median.h"

#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/core/Predicate.h"
#include "model/store/Context.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "userfields/widgets/CBUserDefinedTabView.h"
#include "userfields/widgets/UDFClearableLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace cv::bench
{
namespace
{

using namespace Qt::StringLiterals;

constexpr qint64 kIdleMs = 50;
// A turn of the event loop this long was handling something, not waiting.
constexpr double kBusyMs = 20;
constexpr qint64 kLimitMs = 600000;
// Longer than the details pane waits after a change of the selection, with its page made.
constexpr int kDetailsSettleMs = 1000;

void print(const QString& name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, unit);
    std::fflush(stdout);
}

void note(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Every run of a figure besides its median: a first run that makes what later runs only change
// (or loads what they find loaded) shows up here instead of hiding behind the median.
void noteRuns(const QString& name, const std::vector<double>& seconds)
{
    QStringList each;
    for (const double s : seconds)
        each << QString::number(s, 'f', 2);
    note(u"%1 runs: %2 s"_s.arg(name, each.join(u' ')));
}

// When the application last painted, and when a progress window first did, from its start.
class PaintWatch final : public QObject
{
public:
    PaintWatch()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Turns the event loop until `done` holds and the loop has been idle for 50 ms: nothing
    // painted and no turn of it busy; milliseconds from the start to the end of the last paint
    // or busy turn, or -1 past the limit. A command that paints its last before it ends (a
    // progress window, then seconds of saving with nothing new to show) is timed to its end.
    double waitIdle(const std::function<bool()>& done)
    {
        double lastBusy = -1;
        while (m_clock.elapsed() < kLimitMs) {
            const double before = elapsedMs();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const double now = elapsedMs();
            if (now - before > kBusyMs)
                lastBusy = now;
            const double last = std::max(m_lastPaint, lastBusy);
            if (m_lastPaint >= 0 && now - last >= kIdleMs && done())
                return last;
            QTest::qSleep(1);
        }
        return -1;
    }
    std::optional<double> progressPainted() const { return m_progressPaint; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        m_lastPaint = elapsedMs();
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_progressPaint && widget && qobject_cast<QProgressDialog*>(widget->window()))
            m_progressPaint = m_lastPaint;
        return false;
    }

private:
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    QElapsedTimer m_clock;
    double m_lastPaint = -1;
    std::optional<double> m_progressPaint;
};

void showTab(CBComicEditWindow& edit, QWidget* inside)
{
    for (QWidget* page = inside; page; page = page->parentWidget())
        if (const int index = edit.tabView()->indexOf(page); index >= 0)
            edit.tabView()->setCurrentIndex(index);
    QApplication::processEvents();
}

// Types `text` over the field's text, as a user does after a triple click.
bool typeInto(CBComicEditWindow& edit, QLineEdit* field, const QString& text)
{
    if (!field)
        return false;
    showTab(edit, field);
    field->setFocus();
    // Delete in an empty field of several comics would clear the field in all of them.
    if (!field->text().isEmpty()) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
    }
    QTest::keyClicks(field, text);
    return true;
}

QLineEdit* lineOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

bool click(CBComicEditWindow& edit, QAbstractButton* button)
{
    if (!button)
        return false;
    showTab(edit, button);
    // A check box takes clicks on its indicator, at its left, whatever its width.
    const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2)
                                                       : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    return true;
}

// The genre list's field and Add button, as the user adds a genre to every comic.
bool addGenre(CBComicEditWindow& edit, const QString& name)
{
    CBPickListChecksView* genres = edit.genresView();
    auto* field = genres ? genres->findChild<QLineEdit*>() : nullptr;
    if (!typeInto(edit, field, name))
        return false;
    for (auto* button : genres->findChildren<QPushButton*>())
        if (button->text() == u"Add")
            return click(edit, button);
    return false;
}

// Delete in the empty credit table of several comics clears every comic's credits.
bool clearCredits(CBComicEditWindow& edit)
{
    QWidget* table = edit.creditsTable();
    if (!table)
        return false;
    showTab(edit, table);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    return true;
}

using UserGroup = userfields::CBUserDefinedTabView::Group;

// One kind of field: how its value of run `n` is typed, and whether a comic as stored holds it.
struct Kind {
    QString name;
    std::function<bool(CBComicEditWindow&, int n)> type;
    std::function<bool(model::CBComic&, int n)> holds;
    int runs = 0; // 0: as many as the other figures
};

QString textOf(model::CBComic& comic, const char* key)
{
    return comic.valueForKey(QString::fromLatin1(key)).toString();
}

QString userValueOf(model::CBComic& comic, const QString& metaKey)
{
    const model::CBUserDefinedValue* value =
        comic.userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
    return value ? value->stringValue() : QString();
}

// Clicks the box until it is on or off (a mixed box of several comics turns on by steps);
// `on` is what it then says.
bool turnOver(CBComicEditWindow& edit, QCheckBox& box, bool& on)
{
    const Qt::CheckState before = box.checkState();
    for (int clicks = 0; clicks < 3; ++clicks) {
        click(edit, &box);
        if (box.checkState() != Qt::PartiallyChecked && box.checkState() != before)
            break;
    }
    on = box.checkState() == Qt::Checked;
    return box.checkState() != before && box.checkState() != Qt::PartiallyChecked;
}

std::vector<Kind> fixedKinds()
{
    std::vector<Kind> kinds;
    kinds.push_back({u"text"_s,
                     [](CBComicEditWindow& w, int n) {
                         return typeInto(w, lineOf(w.control(u"editionString"_s)),
                                         u"Edition %1"_s.arg(n));
                     },
                     [](model::CBComic& c, int n) {
                         return textOf(c, "editionString") == u"Edition %1"_s.arg(n);
                     }});
    kinds.push_back({u"whole_number"_s,
                     [](CBComicEditWindow& w, int n) {
                         return typeInto(w, lineOf(w.control(u"NumberOfPages"_s)),
                                         QString::number(100 + n));
                     },
                     [](model::CBComic& c, int n) {
                         return c.valueForKey(u"NumberOfPages").toInt() == 100 + n;
                     }});
    kinds.push_back({u"price"_s,
                     [](CBComicEditWindow& w, int n) {
                         return typeInto(w, lineOf(w.control(u"CoverPrice"_s)),
                                         u"%1.25"_s.arg(n + 1));
                     },
                     [](model::CBComic& c, int n) {
                         return std::abs(c.valueForKey(u"CoverPrice").toDouble() - (n + 1.25)) <
                                1e-9;
                     }});
    kinds.push_back({u"date"_s,
                     [](CBComicEditWindow& w, int n) {
                         return typeInto(w, lineOf(w.control(u"PublicationYear"_s)),
                                         QString::number(1900 + n)) &&
                                typeInto(w, lineOf(w.control(u"PublicationMonth"_s)),
                                         QString::number(1 + n % 12)) &&
                                typeInto(w, lineOf(w.control(u"PublicationDay"_s)),
                                         QString::number(1 + n % 28));
                     },
                     [](model::CBComic& c, int n) {
                         return textOf(c, "PublicationYear") == QString::number(1900 + n) &&
                                textOf(c, "PublicationMonth") == QString::number(1 + n % 12) &&
                                textOf(c, "PublicationDay") == QString::number(1 + n % 28);
                     }});
    kinds.push_back({u"pick_list"_s,
                     [](CBComicEditWindow& w, int n) {
                         return typeInto(w, lineOf(w.control(u"publisherString"_s)),
                                         u"Bench Publisher %1"_s.arg(n));
                     },
                     [](model::CBComic& c, int n) {
                         return textOf(c, "publisherString") == u"Bench Publisher %1"_s.arg(n);
                     }});
    kinds.push_back({u"to_many_pick_list"_s,
                     [](CBComicEditWindow& w, int n) {
                         return addGenre(w, u"Bench Genre %1"_s.arg(n));
                     },
                     [](model::CBComic& c, int n) {
                         const auto genres = c.valueForKey(u"Genres").toObjects();
                         return std::any_of(genres.begin(), genres.end(), [n](const auto* genre) {
                             return genre->valueForKey(u"DisplayName").toString() ==
                                    u"Bench Genre %1"_s.arg(n);
                         });
                     }});
    // In multiple edit a credit is only taken off every comic (the table's clear gesture): the
    // comics hold their writers once, so the figure is of one run.
    kinds.push_back({u"credit"_s, [](CBComicEditWindow& w, int) { return clearCredits(w); },
                     [](model::CBComic& c, int) {
                         return c.valueForKey(u"Creators").toObjects().isEmpty();
                     },
                     1});
    kinds.push_back({u"rating"_s,
                     [](CBComicEditWindow& w, int n) {
                         auto* rating = qobject_cast<QSpinBox*>(w.control(u"MyRating"_s));
                         if (!rating)
                             return false;
                         showTab(w, rating);
                         rating->setFocus();
                         rating->selectAll();
                         QTest::keyClicks(rating, QString::number(1 + n % 9));
                         return true;
                     },
                     [](model::CBComic& c, int n) {
                         return c.valueForKey(u"MyRating").toInt() == 1 + n % 9;
                     }});
    const auto rare = std::make_shared<bool>(false);
    kinds.push_back({u"check_box"_s,
                     [rare](CBComicEditWindow& w, int) {
                         auto* box = qobject_cast<QCheckBox*>(w.control(u"Rare"_s));
                         return box && turnOver(w, *box, *rare);
                     },
                     [rare](model::CBComic& c, int) {
                         return c.valueForKey(u"Rare").toBool() == *rare;
                     }});
    return kinds;
}

// A user-defined field of each type on the comics (made before the timing) and how it is typed.
std::vector<Kind> userDefinedKinds(model::Context& context)
{
    struct Type {
        const char* name;
        int type;
    };
    const Type types[] = {{"text", UserDefinedFieldType::Text},
                          {"pick_list", UserDefinedFieldType::PickList},
                          {"whole_number", UserDefinedFieldType::WholeNumber},
                          {"decimal", UserDefinedFieldType::DecimalNumber},
                          {"check_box", UserDefinedFieldType::Checkbox},
                          {"date", UserDefinedFieldType::Date},
                          {"check_box_list", UserDefinedFieldType::CheckboxList}};
    std::vector<Kind> kinds;
    for (const Type& t : types) {
        const auto field = model::UserDefinedFields::findOrCreate(
            context, u"Bench %1"_s.arg(QLatin1String(t.name)), t.type, u"1;9"_s);
        if (!field) {
            note(u"multiple edit: no user-defined field of type %1"_s.arg(t.type));
            continue;
        }
        const QString key = field->metaKey;
        const auto group = [key](CBComicEditWindow& w) -> const UserGroup* {
            const UserGroup* found = w.userDefinedTab()->groupFor(key);
            if (found)
                showTab(w, w.userDefinedTab());
            return found;
        };
        Kind kind{u"udf_%1"_s.arg(QLatin1String(t.name)), {}, {}};
        switch (t.type) {
        case UserDefinedFieldType::Text:
        case UserDefinedFieldType::WholeNumber:
        case UserDefinedFieldType::DecimalNumber: {
            const auto typed = [type = t.type](int n) {
                return type == UserDefinedFieldType::Text          ? u"Shelf %1"_s.arg(n)
                       : type == UserDefinedFieldType::WholeNumber ? QString::number(500 + n)
                                                                   : u"%1.5"_s.arg(n + 1);
            };
            kind.type = [group, typed](CBComicEditWindow& w, int n) {
                const UserGroup* g = group(w);
                return g && typeInto(w, g->line, typed(n));
            };
            kind.holds = [key, typed](model::CBComic& c, int n) {
                return userValueOf(c, key) == typed(n);
            };
            break;
        }
        case UserDefinedFieldType::PickList:
            kind.type = [group](CBComicEditWindow& w, int n) {
                const UserGroup* g = group(w);
                return g && typeInto(w, lineOf(g->combo), u"Place %1"_s.arg(n));
            };
            kind.holds = [key](model::CBComic& c, int n) {
                return userValueOf(c, key) == u"Place %1"_s.arg(n);
            };
            break;
        case UserDefinedFieldType::Checkbox: {
            const auto on = std::make_shared<bool>(false);
            kind.type = [group, on](CBComicEditWindow& w, int) {
                const UserGroup* g = group(w);
                return g && g->checkbox && turnOver(w, *g->checkbox, *on);
            };
            kind.holds = [key, on](model::CBComic& c, int) {
                const model::CBUserDefinedValue* value =
                    c.userDefinedValues().getUserDefinedValueForMetaKey(key);
                return (value && value->getValue().toBool()) == *on;
            };
            break;
        }
        case UserDefinedFieldType::Date:
            // The parts in the order of the day, the month and the year boxes.
            kind.type = [group](CBComicEditWindow& w, int n) {
                const UserGroup* g = group(w);
                return g && typeInto(w, lineOf(g->day), QString::number(1 + n % 28)) &&
                       typeInto(w, lineOf(g->month), QString::number(1 + n % 12)) &&
                       typeInto(w, lineOf(g->combo), QString::number(1990 + n));
            };
            kind.holds = [key](model::CBComic& c, int n) {
                const model::CBUserDefinedValue* value =
                    c.userDefinedValues().getUserDefinedValueForMetaKey(key);
                return value && value->unformattedStringValue() ==
                       u"%1-%2-%3"_s.arg(1 + n % 28).arg(1 + n % 12).arg(1990 + n);
            };
            break;
        case UserDefinedFieldType::CheckboxList:
            kind.type = [group](CBComicEditWindow& w, int n) {
                const UserGroup* g = group(w);
                return g && typeInto(w, g->addField, u"Mark %1"_s.arg(n)) &&
                       click(w, g->addButton);
            };
            kind.holds = [key](model::CBComic& c, int n) {
                return userValueOf(c, key).contains(u"Mark %1"_s.arg(n));
            };
            break;
        default:
            continue;
        }
        kinds.push_back(std::move(kind));
    }
    if (!context.save())
        note(u"multiple edit: the user-defined fields were not saved"_s);
    return kinds;
}

// A profiler started with its events off (perf record --control fifo:<file> -D -1, the file
// named by BENCH_PERF_CONTROL) records only what the user waits for: the spans the figures time,
// not the making of the collection, the typing or the checks of the store afterwards.
class ProfilerSwitch
{
public:
    ProfilerSwitch()
    {
        if (const QString control = qEnvironmentVariable("BENCH_PERF_CONTROL");
            !control.isEmpty()) {
            m_fifo.setFileName(control);
            if (!m_fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                note(u"BENCH_PERF_CONTROL: %1 could not be opened"_s.arg(control));
        }
    }
    void on() { send("enable\n"); }
    void off() { send("disable\n"); }

private:
    void send(const char* command)
    {
        if (m_fifo.isOpen())
            m_fifo.write(command);
    }
    QFile m_fifo;
};

class MultipleEditFigures
{
public:
    MultipleEditFigures(const MultipleEditWindow& window, QStringList only, int runs)
        : m_w(window)
        , m_only(std::move(only))
        , m_runs(runs)
    {
    }

    void run()
    {
        if (wanted(u"multiple_edit_open_100k"_s))
            timeOpening();
        std::vector<Kind> kinds = fixedKinds();
        std::vector<Kind> user;
        const bool anyUser =
            m_only.isEmpty() || std::any_of(m_only.begin(), m_only.end(), [](const QString& n) {
                return n.startsWith(u"multiple_edit_udf_"_s);
            });
        if (anyUser || !filtered())
            user = userDefinedKinds(*m_w.context);
        kinds.insert(kinds.end(), user.begin(), user.end());
        for (const Kind& kind : kinds)
            if (wanted(figureName(kind)))
                timeSaving(kind);
    }

private:
    static QString figureName(const Kind& kind) { return u"multiple_edit_%1_100k"_s.arg(kind.name); }
    // Whether `only` picks single figures of these.
    bool filtered() const
    {
        return std::any_of(m_only.begin(), m_only.end(),
                           [](const QString& name) { return name.startsWith(u"multiple_edit_"_s); });
    }
    bool wanted(const QString& name) const { return !filtered() || m_only.contains(name); }

    void selectAll() const
    {
        m_w.selectAll->trigger();
        QApplication::processEvents();
    }

    // The edit window of every comic, shown; none when it did not open.
    CBComicEditWindow* openWindow() const
    {
        selectAll();
        m_w.editMultiple->trigger();
        const bool shown = QTest::qWaitFor(
            [&] { return m_w.editWindow() && m_w.editWindow()->isVisible(); }, int(kLimitMs));
        return shown ? m_w.editWindow() : nullptr;
    }
    void cancel() const
    {
        if (CBComicEditWindow* edit = m_w.editWindow())
            QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return m_w.editWindow() == nullptr; }, int(kLimitMs)))
            note(u"multiple edit: the edit window did not close"_s);
        QApplication::processEvents();
    }

    void timeOpening()
    {
        std::vector<double> times;
        for (int run = 0; run < m_runs; ++run) {
            selectAll();
            // The details pane shows the new selection's page a moment after it changed: a
            // user's click on the menu comes later, so the figure starts once that has been done.
            QTest::qWait(kDetailsSettleMs);
            PaintWatch watch;
            m_profiler.on();
            QMetaObject::invokeMethod(m_w.editMultiple, &QAction::trigger, Qt::QueuedConnection);
            const double ms = watch.waitIdle([&] {
                const CBComicEditWindow* edit = m_w.editWindow();
                return edit && edit->isVisible();
            });
            m_profiler.off();
            cancel();
            if (ms < 0) {
                note(u"multiple_edit_open_100k: the edit window did not show"_s);
                return;
            }
            times.push_back(ms);
        }
        print(u"multiple_edit_open_100k"_s, median(times), "ms");
    }

    void timeSaving(const Kind& kind)
    {
        const QString name = figureName(kind);
        std::vector<double> times;
        std::vector<double> progress;
        const int runs = kind.runs > 0 ? kind.runs : m_runs;
        for (int run = 0; run < runs; ++run) {
            const int n = m_serial++;
            CBComicEditWindow* edit = openWindow();
            if (!edit || !kind.type(*edit, n)) {
                note(u"%1: the field could not be typed into"_s.arg(name));
                cancel();
                return;
            }
            QApplication::processEvents();
            PaintWatch watch;
            m_profiler.on();
            QMetaObject::invokeMethod(edit->okButton(), &QPushButton::click, Qt::QueuedConnection);
            const double ms = watch.waitIdle([&] { return m_w.editWindow() == nullptr; });
            m_profiler.off();
            if (ms < 0) {
                note(u"%1: the edit did not end"_s.arg(name));
                return;
            }
            times.push_back(ms);
            progress.push_back(watch.progressPainted().value_or(-1));
            if (const QString lacking = lackingValue(kind, n); !lacking.isEmpty()) {
                note(u"%1: %2"_s.arg(name, lacking));
                return;
            }
        }
        print(name, median(times) / 1000, "s");
        std::vector<double> seconds(times.size());
        std::transform(times.begin(), times.end(), seconds.begin(),
                       [](double ms) { return ms / 1000; });
        noteRuns(name, seconds);
        const double shown = median(progress);
        if (shown < 0)
            note(u"%1: no progress window was painted"_s.arg(name));
        else
            print(u"multiple_edit_%1_progress_100k"_s.arg(kind.name), shown, "ms");
    }

    // What the store holds against the value of run `n`, for the first and the last comic of
    // the store; empty when both hold it.
    QString lackingValue(const Kind& kind, int n) const
    {
        return firstAndLastLacking(*m_w.context,
                                   [&](model::CBComic& comic) { return kind.holds(comic, n); });
    }

    MultipleEditWindow m_w;
    QStringList m_only;
    int m_runs;
    int m_serial = 0;
    ProfilerSwitch m_profiler;
};

} // namespace

QString firstAndLastLacking(model::Context& main,
                            const std::function<bool(model::CBComic&)>& holds)
{
    std::vector<qint64> ids;
    for (model::Object* object : main.fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBComic*>(object))
            ids.push_back(comic->uniqueID());
    if (ids.empty())
        return u"no comics"_s;
    std::sort(ids.begin(), ids.end());
    model::Context context(main.store(), main.mapping(), model::Context::Role::Background);
    const model::Context::ReadScope reading(context);
    for (const qint64 id : {ids.front(), ids.back()}) {
        const auto found =
            context.fetch({u"Comic"_s, model::Predicate::equals(u"UniqueID", model::Value(id))});
        auto* comic =
            found.objects.empty() ? nullptr : dynamic_cast<model::CBComic*>(found.objects.front());
        if (!comic || !holds(*comic))
            return u"comic %1 does not hold the new value"_s.arg(id);
    }
    return {};
}

void printMultipleEditFigures(const MultipleEditWindow& window, const QStringList& only, int runs)
{
    if (!window.selectAll || !window.editMultiple || !window.context) {
        note(u"multiple edit: no menu item or no store"_s);
        return;
    }
    MultipleEditFigures(window, only, runs).run();
}

} // namespace cv::bench
