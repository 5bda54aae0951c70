// The item list's columns as the user sees them: fitted to the first comics of a new
// collection, also to one added by hand, and named in the field choosers as the user knows the
// fields.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/widgets/FieldListModel.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class ListColumnsWindowTest : public DocumentWindowFixture
{
protected:
    void openNewCollection()
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(dir.filePath(u"New.vdxp"_s), &error))
            << error.message.toStdString();
        showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QTest::qWait(20);
    }
    // Adds a comic through the toolbar's Add Manually, typing its title, series and publisher
    // into the edit window and pressing OK.
    void addByHand(const QString& title, const QString& series, const QString& publisher)
    {
        QToolBar& toolbar = parts.commands->toolbar();
        QAction* add = nullptr;
        for (QAction* action : toolbar.actions())
            if (action->text() == u"Add Manually"_s)
                add = action;
        ASSERT_NE(add, nullptr);
        const int before = listModel().rowCount();
        QTest::mouseClick(toolbar.widgetForAction(add), Qt::LeftButton);
        const CBComicEditSheet* sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            sheet = parts.commands->editSheet().sheet();
            return sheet && sheet->window() && sheet->window()->isVisible();
        }));
        CBComicEditWindow& edit = *sheet->window();
        edit.titleField()->setFocus();
        QTest::keyClicks(edit.titleField(), title);
        for (const auto& [key, text] :
             {std::pair{u"seriesString"_s, series}, std::pair{u"publisherString"_s, publisher}}) {
            auto* box = qobject_cast<CBClearableComboBox*>(edit.control(key));
            ASSERT_NE(box, nullptr) << key.toStdString();
            QTest::keyClicks(box->lineEdit(), text);
        }
        QTest::mouseClick(edit.okButton(), Qt::LeftButton);
        const int titleColumn = listModel().columnOfKey(u"Title"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (listModel().rowCount() != before + 1)
                return false;
            for (int row = 0; row < listModel().rowCount(); ++row)
                if (listModel().index(row, titleColumn).data().toString() == title)
                    return true;
            return false;
        }));
    }
    // Every column the user did not size shows its texts in the rows whole (up to the widest
    // a fitted column gets), in the list's present font.
    void expectTextsWhole(const char* when) const
    {
        mainwindow::ItemListView* view = lists().listView();
        const QFontMetrics metrics = view->fontMetrics();
        for (int column = 0; column < listModel().columnCount(); ++column) {
            if (listModel().columns()[size_t(column)].fixedWidth() || view->isSizedByUser(column))
                continue;
            for (int row = 0; row < listModel().rowCount(); ++row) {
                const QString text = listModel().index(row, column).data().toString();
                EXPECT_GE(view->header()->sectionSize(column),
                          std::min(metrics.horizontalAdvance(text), 380))
                    << when << ": \"" << text.toStdString() << "\" is cut in column " << column;
            }
        }
    }
    QAction* menuItem(const QString& menu, const QString& title) const
    {
        for (QAction* top : window()->menuBar()->actions())
            if (top->menu() && top->text().remove(u'&') == menu)
                for (QAction* item : top->menu()->actions())
                    if (item->text().remove(u'&') == title)
                        return item;
        return nullptr;
    }
};

// A new collection lays its columns out before it has a comic; the first comics that arrive
// get columns wide enough for them, without reopening the collection.
TEST_F(ListColumnsWindowTest, TheFirstComicsOfANewCollectionFitTheirColumns)
{
    openNewCollection();
    ASSERT_EQ(listModel().rowCount(), 0);
    model::Context& context = *session.context();
    const QString title = u"Night Harbor: The Long Tide Returns"_s;
    model::CBItem* comic = model::CBItem::newObjectWithEntityName(u"Comic"_s, context);
    comic->autoSetUniqueID();
    comic->setValueForKey(u"Title", model::Value(title));
    comic->setValueForKey(u"Series", model::Value(model::CBItem::objectWithEntityNameAndProperty(
                                         u"Series"_s, u"DisplayName"_s,
                                         model::Value(u"Night Harbor Chronicles"_s), context)));
    ASSERT_TRUE(session.saveDocument(nullptr));
    lists().reloadOutlineView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == 1; }));
    QTest::qWait(20);

    mainwindow::ItemListView* view = lists().listView();
    const QFontMetrics metrics = view->fontMetrics();
    int checked = 0;
    for (int column = 0; column < listModel().columnCount(); ++column) {
        const QString text = listModel().index(0, column).data().toString();
        if (text.isEmpty() || listModel().columns()[size_t(column)].fixedWidth())
            continue;
        ++checked;
        EXPECT_GE(view->header()->sectionSize(column),
                  std::min(metrics.horizontalAdvance(text), 380))
            << "\"" << text.toStdString() << "\" is cut in column " << column;
    }
    EXPECT_GT(checked, 0);
}

// The first comic of a new collection, added by hand: while it is edited the list shows it
// still empty, and its columns are fitted to the texts it has once the edit window's OK is
// pressed, not left as wide as the empty comic needed.
TEST_F(ListColumnsWindowTest, AComicAddedByHandToANewCollectionFitsItsColumns)
{
    openNewCollection();
    QToolBar& toolbar = parts.commands->toolbar();
    QAction* add = nullptr;
    for (QAction* action : toolbar.actions())
        if (action->text() == u"Add Manually"_s)
            add = action;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(toolbar.widgetForAction(add), Qt::LeftButton);
    const CBComicEditSheet* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = parts.commands->editSheet().sheet();
        return sheet && sheet->window() && sheet->window()->isVisible();
    }));
    CBComicEditWindow& edit = *sheet->window();
    edit.titleField()->setFocus();
    QTest::keyClicks(edit.titleField(), u"The Long Tide Returns Once More"_s);
    auto* series = qobject_cast<CBClearableComboBox*>(edit.control(u"seriesString"_s));
    ASSERT_NE(series, nullptr);
    QTest::keyClicks(series->lineEdit(), u"Night Harbor Chronicles"_s);
    QTest::mouseClick(edit.okButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return listModel().rowCount() == 1 && !listModel().index(0, 0).data().toString().isEmpty();
    }));
    QTest::qWait(20);
    test::shootScreen(u"s62-ui-columns-after-first-add.png"_s);

    mainwindow::ItemListView* view = lists().listView();
    const QFontMetrics metrics = view->fontMetrics();
    int checked = 0;
    for (int column = 0; column < listModel().columnCount(); ++column) {
        const QString text = listModel().index(0, column).data().toString();
        if (text.isEmpty() || listModel().columns()[size_t(column)].fixedWidth())
            continue;
        ++checked;
        EXPECT_GE(view->header()->sectionSize(column),
                  std::min(metrics.horizontalAdvance(text), 380))
            << "\"" << text.toStdString() << "\" is cut in column " << column;
    }
    EXPECT_GT(checked, 0);
}

// Comics added later with longer texts widen their columns, a larger text size widens them all,
// and a width the user gave a column stays, the only one stored in the column set.
TEST_F(ListColumnsWindowTest, ColumnsFollowLaterComicsAndTheTextSizeButKeepTheUsersWidths)
{
    openNewCollection();
    addByHand(u"Ash"_s, u"Kit"_s, u"Orb"_s);
    QTest::qWait(20);
    expectTextsWhole("first comic");
    addByHand(u"The Lighthouse Keeper's Last Long Winter"_s, u"Night Harbor Chronicles"_s,
              u"Northwind Comics International"_s);
    QTest::qWait(20);
    test::shootScreen(u"s72-uilist-columns-after-second-add.png"_s);
    expectTextsWhole("second comic");

    mainwindow::ItemListView* view = lists().listView();
    QHeaderView* header = view->header();
    const int titleColumn = listModel().columnOfKey(u"Title"_s);
    ASSERT_GE(titleColumn, 0);
    const int fittedTitle = header->sectionSize(titleColumn);
    QAction* larger = parts.commands->menuBar().actionFor(
        QLatin1String(mainwindow::MainMenuCommands::kMakeTextLarger));
    ASSERT_NE(larger, nullptr);
    larger->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(titleColumn) > fittedTitle; }))
        << "the title column stayed " << fittedTitle << " wide in a larger text";
    expectTextsWhole("larger text");

    // The user narrows the series column by dragging its edge.
    const int seriesColumn = listModel().columnOfKey(u"Series"_s);
    ASSERT_GE(seriesColumn, 0);
    header->resizeSection(seriesColumn, 90);
    QTest::qWait(mainwindow::ItemListView::kResizeSaveDelayMs + 50);
    EXPECT_TRUE(view->isSizedByUser(seriesColumn));
    larger->trigger();
    QTest::qWait(50);
    EXPECT_EQ(header->sectionSize(seriesColumn), 90);
    expectTextsWhole("larger text again");
    addByHand(u"Third"_s, u"An Even Longer Series Name Than Before"_s, u"Orb"_s);
    QTest::qWait(20);
    EXPECT_EQ(header->sectionSize(seriesColumn), 90);

    // Only the user's own width is stored; the others follow their texts when reopened.
    const std::optional<CBTableColumnSet>& set = lists().list().columnSet();
    ASSERT_TRUE(set.has_value());
    for (const CBTableColumn& column : set->columns())
        EXPECT_EQ(column.width() > 0, column.columnKey() == u"Series"_s)
            << column.columnKey().toStdString() << " " << column.width();
}

// The column and sort choosers name the loan's overdue field as a word, not by its key.
TEST_F(ListColumnsWindowTest, TheFieldChoosersNameFieldsAsTheUserKnowsThem)
{
    openNewCollection();
    QAction* sortFields = menuItem(u"Database"_s, u"Sort Fields..."_s);
    ASSERT_NE(sortFields, nullptr);
    QStringList offered;
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<FieldSelectionDialog*>(&modal);
        if (!dialog) {
            ADD_FAILURE() << modal.metaObject()->className();
            modal.close();
            return;
        }
        QAbstractItemModel* available = dialog->availableFields()->model();
        for (int row = 0; row < available->rowCount(); ++row)
            offered.append(available->index(row, FieldListModel::FieldColumn).data().toString());
        dialog->cancelWindow();
    });
    sortFields->trigger();
    ASSERT_TRUE(answer->ran());
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.join(u'|').contains(u"isOverdue"_s)) << offered.join(u'|').toStdString();
    EXPECT_TRUE(offered.filter(u"Overdue"_s).size() == 1) << offered.join(u'|').toStdString();
}

} // namespace
} // namespace cv::app
