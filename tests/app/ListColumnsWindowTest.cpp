// The item list's columns as the user sees them: fitted to the first comics of a new
// collection, also to one added by hand, and named in the field choosers as the user knows the
// fields.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/WindowCommands.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/widgets/FieldListModel.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/widgets/list/ItemListView.h"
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
        window()->resize(1400, 900);
        window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QTest::qWait(20);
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
