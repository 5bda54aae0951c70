// The user-field rename and the pick-list merge and delete over a collection of many comics,
// through the real menus: every comic ends as the step promised, the store holds it, and the
// window showed a bar while the many comics were written.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;
namespace Commands = mainwindow::MainMenuCommands;

// Enough comics that storing them shows the bar at once.
constexpr int kManyComics = 1200;

// Whether a widget of that name was shown while the watcher lived.
class ShownWatcher final : public QObject
{
public:
    explicit ShownWatcher(QString name)
        : m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    ~ShownWatcher() override { qApp->removeEventFilter(this); }
    bool shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name)
            m_shown = true;
        return false;
    }

private:
    QString m_name;
    bool m_shown = false;
};

// What the bar named so showed the first time it was painted while a command's changes were not
// stored yet: its text, and whether its picture could be taken.
class PaintedWhileRunning final : public QObject
{
public:
    PaintedWhileRunning(QString name, const model::Context& context)
        : m_name(std::move(name))
        , m_context(context)
    {
        qApp->installEventFilter(this);
    }
    ~PaintedWhileRunning() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }
    const QString& text() const { return m_text; }
    bool grabbed() const { return m_grabbed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* bar = qobject_cast<QProgressDialog*>(watched);
        if (m_painted || event->type() != QEvent::Paint || !bar || bar->objectName() != m_name ||
            !m_context.hasChanges())
            return false;
        m_painted = true;
        m_text = bar->labelText();
        m_grabbed = !bar->grab().isNull();
        return false;
    }

private:
    QString m_name;
    const model::Context& m_context;
    bool m_painted = false;
    QString m_text;
    bool m_grabbed = false;
};

// Clicks the Cancel button of the bar named so as soon as the bar shows; remembers whether it
// had one.
class CancelWhenShown final : public QObject
{
public:
    explicit CancelWhenShown(QString name)
        : m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    ~CancelWhenShown() override { qApp->removeEventFilter(this); }
    bool clicked() const { return m_clicked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* bar = qobject_cast<QProgressDialog*>(watched);
        if (m_clicked || event->type() != QEvent::Show || !bar || bar->objectName() != m_name)
            return false;
        auto* cancel = bar->findChild<QPushButton*>();
        if (cancel && cancel->isEnabled()) {
            m_clicked = true;
            // Once the bar has finished showing, as the user's click comes.
            QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
        }
        return false;
    }

private:
    QString m_name;
    bool m_clicked = false;
};

class ManyComicsFieldsAndPickListsTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        writeExample();
        openPackage();
        model::Context& context = *session.context();
        const auto shelf = model::UserDefinedFields::findOrCreate(
            context, u"Shelf"_s, UserDefinedFieldType::Text, u"1;9"_s);
        ASSERT_TRUE(shelf);
        metaKey = shelf->metaKey;
        model::CBItem* many =
            model::CBItem::newObjectWithEntityNameWithDisplayName(u"Genre"_s, u"Many"_s, context);
        model::CBItem::newObjectWithEntityNameWithDisplayName(u"Genre"_s, u"Other"_s, context);
        for (int i = 0; i < kManyComics; ++i) {
            auto* comic = dynamic_cast<model::CBCollectible*>(
                model::CBItem::newObjectWithEntityName(u"Comic"_s, context));
            comic->setValueForKey(u"Title", model::Value(u"Many %1"_s.arg(i)));
            comic->addToMany(*comic->propertyNamed(u"Genres"), many);
            comic->userDefinedValues().addUserDefinedValueFromString(u"Row %1"_s.arg(i), *shelf);
        }
        ASSERT_TRUE(context.save());
        QTest::qWait(50);
    }

    // The generated comics as the store holds them, read in a context of their own.
    template <typename Check>
    void forEachStoredComic(Check check) const
    {
        model::Context* main = session.context();
        model::Context context(main->store(), main->mapping(), model::Context::Role::Background);
        const model::Context::ReadScope reading(context);
        int seen = 0;
        for (model::Object* object : context.fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBCollectible*>(object);
            const QString title = comic->valueForKey(u"Title").toString();
            if (title.startsWith(u"Many "_s)) {
                ++seen;
                check(*comic, title.mid(5).toInt());
            }
        }
        EXPECT_EQ(seen, kManyComics);
    }

    // Shows the Genre list in the manager and selects the values named, as a click on the list
    // and a click and control-clicks on the values do.
    static void selectGenres(userfields::LookupItemList& manager, const QStringList& names)
    {
        QListWidget* lists = nullptr;
        QListWidgetItem* genre = nullptr;
        for (QListWidget* table : {manager.mainFieldsTable(), manager.otherFieldsTable()})
            for (QListWidgetItem* found : table->findItems(u"Genre"_s, Qt::MatchExactly))
                lists = table, genre = found;
        ASSERT_NE(genre, nullptr);
        QTest::mouseClick(lists->viewport(), Qt::LeftButton, {},
                          lists->visualItemRect(genre).center());
        QTableView* values = manager.mainTableView();
        QAbstractItemModel* model = values->model();
        int selected = 0;
        for (const QString& name : names)
            for (int row = 0; row < model->rowCount(); ++row) {
                bool named = false;
                for (int column = 0; column < model->columnCount(); ++column)
                    named = named || model->index(row, column).data().toString() == name;
                if (!named)
                    continue;
                const QModelIndex at = model->index(row, 1);
                values->scrollTo(at);
                QTest::mouseClick(values->viewport(), Qt::LeftButton,
                                  selected++ ? Qt::ControlModifier : Qt::NoModifier,
                                  values->visualRect(at).center());
                break;
            }
        ASSERT_EQ(selected, names.size());
    }

    // Database > Edit Pick Lists..., the Genre list, then Many merged into Other (answered
    // "Yes") or `deleted` deleted (answered "Yes"), then the manager's OK.
    void mergeOrDelete(bool merge, const QString& deleted = u"Other"_s)
    {
        QAction* item = parts.commands->menuBar().actionFor(
            QString::fromLatin1(Commands::kEditItemLookupLists));
        ASSERT_NE(item, nullptr);
        alerts.answerNext(merge ? 0 : 1);
        auto answer = test::onNextModal([&](QWidget& shown) {
            auto* manager = qobject_cast<userfields::LookupItemList*>(&shown);
            ASSERT_NE(manager, nullptr);
            if (merge) {
                selectGenres(*manager, {u"Many"_s, u"Other"_s});
                QAction* into = nullptr;
                for (QAction* action : manager->mergeButton()->menu()->actions())
                    if (action->text() == u"Other"_s)
                        into = action;
                ASSERT_NE(into, nullptr);
                into->trigger();
            } else {
                selectGenres(*manager, {deleted});
                QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
            }
            QTest::mouseClick(manager->okButton(), Qt::LeftButton);
        });
        item->trigger();
        ASSERT_TRUE(answer->ran());
    }

    QString metaKey;
};

TEST_F(ManyComicsFieldsAndPickListsTest, ARenameReachesEveryComicWithABar)
{
    QAction* item = parts.commands->menuBar().actionFor(
        QString::fromLatin1(Commands::kManageUserDefinedFields));
    ASSERT_NE(item, nullptr);
    const ShownWatcher bar(u"saveFieldsProgress"_s);
    auto answer = test::onNextModal([](QWidget& shown) {
        auto* window = qobject_cast<userfields::CBUserDefinedFieldsWindowController*>(&shown);
        ASSERT_NE(window, nullptr);
        for (QTreeWidgetItemIterator it(window->outline()); *it; ++it)
            if ((*it)->text(0) == u"Shelf"_s)
                window->outline()->setCurrentItem(*it);
        window->outline()->currentItem()->setText(0, u"Location"_s);
        QTest::qWait(20);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
    });
    item->trigger();
    ASSERT_TRUE(answer->ran());
    EXPECT_TRUE(bar.shown());
    EXPECT_FALSE(session.context()->hasChanges());
    const auto field =
        session.document()->userDefinedFields().findUserDefinedFieldByMetaKey(metaKey);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->fieldName, u"Location"_s);
    // Every comic reads its own value back in the renamed field, from the store.
    forEachStoredComic([&](model::CBCollectible& comic, int number) {
        EXPECT_TRUE(comic.storedUserDefinedValuesText().contains(u"<label>Location</label>"_s));
        const model::CBUserDefinedValue* value =
            comic.userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
        ASSERT_NE(value, nullptr) << number;
        EXPECT_EQ(value->unformattedStringValue(), u"Row %1"_s.arg(number));
    });
}

TEST_F(ManyComicsFieldsAndPickListsTest, MergeAndDeleteReachEveryComicWithABar)
{
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge" : "delete");
        const ShownWatcher bar(u"pickListProgress"_s);
        mergeOrDelete(merge);
        EXPECT_TRUE(bar.shown());
        EXPECT_FALSE(session.context()->hasChanges());
        // Merged: every comic holds Other instead of Many. Deleted: Other is gone from all.
        forEachStoredComic([&](model::CBCollectible& comic, int number) {
            QStringList genres;
            for (model::Reflectable* genre : comic.valueForKey(u"Genres").toObjects())
                genres << genre->valueForKey(u"DisplayName").toString();
            EXPECT_EQ(genres, merge ? QStringList{u"Other"_s} : QStringList()) << number;
            EXPECT_TRUE(comic.getDirty()) << number;
        });
    }
}

TEST_F(ManyComicsFieldsAndPickListsTest,
       MergeAndDeleteRebuildTheFoldersOnceAndSearchFindsTheNewValue)
{
    // The folders are grouped by something other than genres: deleting a genre leaves the tree
    // as it is until the manager closes, and closing rebuilds it once.
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge" : "delete");
        int rebuilds = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&lists().folders(), &mainwindow::FolderPanelController::treeRebuilt,
                             [&rebuilds] { ++rebuilds; });
        mergeOrDelete(merge);
        QTest::qWait(20);
        QObject::disconnect(counting);
        EXPECT_EQ(rebuilds, 1);
        // The comics' search texts name the genre they hold now, and not the one they lost.
        forEachStoredComic([&](model::CBCollectible& comic, int number) {
            const QStringList lines = comic.SearchText().split(u'\n');
            EXPECT_FALSE(lines.contains(u"Many"_s)) << number;
            EXPECT_EQ(lines.contains(u"Other"_s), merge) << number;
        });
    }
}

TEST_F(ManyComicsFieldsAndPickListsTest, MergeAndDeletePaintTheirBarWhileTheComicsChange)
{
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge" : "delete");
        const PaintedWhileRunning bar(u"pickListProgress"_s, *session.context());
        mergeOrDelete(merge);
        EXPECT_TRUE(bar.painted());
        EXPECT_EQ(bar.text(), u"Updating the items that use the values..."_s);
        EXPECT_TRUE(bar.grabbed());
        EXPECT_FALSE(session.context()->hasChanges());
    }
}

TEST_F(ManyComicsFieldsAndPickListsTest, CancelOnTheBarLeavesEveryComicAsStored)
{
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merge" : "delete");
        const CancelWhenShown cancel(u"pickListProgress"_s);
        mergeOrDelete(merge, u"Many"_s);
        EXPECT_TRUE(cancel.clicked());
        EXPECT_FALSE(session.context()->hasChanges());
        // Neither value went, and every comic still holds Many, in the store and in the window.
        const auto genreNames = [](const auto& genres) {
            QStringList names;
            for (const model::Reflectable* genre : genres)
                names << genre->valueForKey(u"DisplayName").toString();
            names.sort();
            return names;
        };
        const QStringList genres = genreNames(session.context()->fetch({u"Genre"_s}).objects);
        EXPECT_TRUE(genres.contains(u"Many"_s) && genres.contains(u"Other"_s));
        forEachStoredComic([&](model::CBCollectible& comic, int number) {
            EXPECT_EQ(genreNames(comic.valueForKey(u"Genres").toObjects()),
                      QStringList{u"Many"_s})
                << number;
        });
        for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects) {
            if (object->valueForKey(u"Title").toString().startsWith(u"Many "_s)) {
                ASSERT_EQ(genreNames(object->valueForKey(u"Genres").toObjects()),
                          QStringList{u"Many"_s});
            }
        }
    }
}

} // namespace
} // namespace cv::app
