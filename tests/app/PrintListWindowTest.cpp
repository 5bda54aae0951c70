// File > Print List... prints the whole list as text: every row once and whole, on landscape
// pages that break between rows. The printed PDF is read back with pdftotext.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "document/UserDefaults.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/widgets/RatingDelegate.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr int kComics = 200;

QString titleOf(int number)
{
    return u"Iron Lad and the Marrow Street Irregulars %1"_s.arg(number, 3, 10, QChar(u'0'));
}

// What a poppler tool prints for the file, or nothing when the tool is missing.
QString runPoppler(const QString& tool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return {};
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintListWindowTest : public DocumentWindowFixture
{
protected:
    void openCollectionOfManyComics()
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(dir.filePath(u"Printed.vdxp"_s), &error))
            << error.message.toStdString();
        showWindow();
        model::Context& context = *session.context();
        model::CBItem* series = model::CBItem::objectWithEntityNameAndProperty(
            u"Series"_s, u"DisplayName"_s, model::Value(u"Iron Lad"_s), context);
        for (int number = 1; number <= kComics; ++number) {
            model::CBItem* comic = model::CBItem::newObjectWithEntityName(u"Comic"_s, context);
            comic->autoSetUniqueID();
            comic->setValueForKey(u"Title", model::Value(titleOf(number)));
            comic->setValueForKey(u"Series", model::Value(series));
        }
        ASSERT_TRUE(session.saveDocument(nullptr));
        lists().reloadOutlineView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == kComics; }));
    }

    // Answers the print dialog with a PDF file at `pdf` as the printer, and runs `command`.
    void printToPdf(QAction* command, const QString& pdf)
    {
        auto answer = test::onNextModal([&](QWidget& modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(&modal);
            if (!dialog) {
                ADD_FAILURE() << modal.metaObject()->className();
                modal.close();
                return;
            }
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->done(QDialog::Accepted);
        });
        command->trigger();
        ASSERT_TRUE(answer->ran());
        ASSERT_TRUE(QFileInfo::exists(pdf));
    }

    QAction* printItem() const
    {
        for (QAction* top : window()->menuBar()->actions())
            if (top->menu() && top->text().remove(u'&') == u"File"_s)
                for (QAction* item : top->menu()->actions())
                    if (item->text().remove(u'&') == u"Print List..."_s)
                        return item;
        return nullptr;
    }
};

TEST_F(PrintListWindowTest, PrintsEveryRowAsTextOnLandscapePagesBrokenBetweenRows)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    openCollectionOfManyComics();
    const QString pdf = dir.filePath(u"list.pdf"_s);
    QAction* print = printItem();
    ASSERT_NE(print, nullptr);
    // The print dialog is answered with a PDF file as the printer.
    auto answer = test::onNextModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(&modal);
        if (!dialog) {
            ADD_FAILURE() << modal.metaObject()->className();
            modal.close();
            return;
        }
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->done(QDialog::Accepted);
    });
    print->trigger();
    ASSERT_TRUE(answer->ran());
    ASSERT_TRUE(QFileInfo::exists(pdf));

    // Landscape pages.
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s*([\\d.]+) x ([\\d.]+)"_s)
            .match(runPoppler(u"pdfinfo"_s, {pdf}));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());

    // Every row whole and once; pages end between rows, each full page holding as many rows.
    const QStringList pages =
        runPoppler(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GT(pages.size(), 1);
    QList<int> rowsOnPage;
    for (const QString& page : pages)
        rowsOnPage.append(int(page.count(u"Iron Lad and the Marrow Street Irregulars"_s)));
    const QString text = pages.join(u'\f');
    for (int number = 1; number <= kComics; ++number)
        EXPECT_EQ(text.count(titleOf(number)), 1) << titleOf(number).toStdString();
    EXPECT_EQ(std::accumulate(rowsOnPage.begin(), rowsOnPage.end(), 0), kComics);
    for (qsizetype page = 2; page + 1 < rowsOnPage.size(); ++page)
        EXPECT_EQ(rowsOnPage.at(page), rowsOnPage.at(1)) << "page " << page + 1;
    // At 60 %, a landscape page holds a good many rows, not a third of a page of them.
    EXPECT_GT(rowsOnPage.at(1), 25);
    EXPECT_TRUE(pages.first().contains(u"Title"_s)) << "the header leads the first page";
}

// The toolbar's Print item shows a printer, and prints the list as it is shown: in its order, a
// rating as the list's stars, an unrated comic's rating empty as in the list, not as numbers.
TEST_F(PrintListWindowTest, ThePrintItemPrintsTheListInItsOrderWithRatingsAsStars)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    writeExample();
    openPackage(1);
    lists().folders().selectFolder(lists().folders().root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() >= 12; }));
    const int ratingColumn = listModel().columnOfKey(u"Rating"_s);
    ASSERT_GE(ratingColumn, 0);

    // The user rates the first comic 4: a click selects the row, the next sets the stars.
    mainwindow::ItemListView* view = lists().listView();
    const QModelIndex rated = listModel().index(0, ratingColumn);
    view->scrollTo(rated);
    const QRect cell = view->visualRect(rated);
    const QPoint fourthStar(cell.left() + 3 * mainwindow::RatingDelegate::kStarWidth + 6,
                            cell.center().y());
    model::Reflectable* comic = listModel().objectAt(rated);
    ASSERT_NE(comic, nullptr);
    for (int click = 0; click < 3 && comic->valueForKey(u"MyRating").toInt() != 4; ++click) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, fourthStar);
        QTest::qWait(20);
    }
    ASSERT_EQ(comic->valueForKey(u"MyRating").toInt(), 4);

    // An unrated comic's cell, on a row not selected, is empty: one colour, no marks.
    const QModelIndex unrated = listModel().index(1, ratingColumn);
    ASSERT_EQ(listModel().objectAt(unrated)->valueForKey(u"MyRating").toInt(), 0);
    ASSERT_FALSE(view->selectionModel()->isRowSelected(1, {}));
    const QImage empty = view->viewport()->grab(view->visualRect(unrated)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            colours.insert(empty.pixel(x, y));
    EXPECT_EQ(colours.size(), 1) << "an unrated comic's cell shows marks";
    test::shootScreen(u"s72-uilist-list-rated.png"_s);

    // The toolbar's Print item: a printer, not the save icon.
    defaults.setValue(u"kPreferencesToolbarIdentifiers"_s, QStringList{u"toolbarPrintItem"_s});
    parts.commands->toolbar().reload();
    const QList<QAction*> items = parts.commands->toolbar().actions();
    ASSERT_EQ(items.size(), 1);
    QAction* print = items.front();
    ASSERT_FALSE(print->icon().isNull());
    const QImage saveIcon =
        view->style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32).toImage();
    EXPECT_NE(print->icon().pixmap(32).toImage(), saveIcon) << "Print shows the save icon";

    QStringList titles;
    for (int row = 0; row < listModel().rowCount(); ++row)
        titles.append(
            listModel().index(row, listModel().columnOfKey(u"Title"_s)).data().toString());
    const QString pdf = dir.filePath(u"rated.pdf"_s);
    printToPdf(print, pdf);
    if (const QString shots = qEnvironmentVariable("CV_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(pdf, shots + u"/s72-uilist-printed-list.pdf"_s);
    const QString text = runPoppler(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_FALSE(text.isEmpty());
    const QStringList lines = text.split(u'\n');
    const QStringList ratedLines = lines.filter(titles.first());
    ASSERT_EQ(ratedLines.size(), 1);
    EXPECT_TRUE(ratedLines.first().trimmed().endsWith(QString(4, QChar(0x2605))))
        << ratedLines.first().toStdString();
    EXPECT_EQ(text.count(QChar(0x2605)), 4) << text.toStdString();
    for (qsizetype row = 1; row < titles.size(); ++row) {
        const QStringList printed = lines.filter(titles.at(row));
        ASSERT_EQ(printed.size(), 1) << titles.at(row).toStdString();
        EXPECT_FALSE(printed.first().trimmed().endsWith(u" 0"_s)) << printed.first().toStdString();
    }
    // The printed rows are in the list's order.
    qsizetype at = -1;
    for (const QString& title : std::as_const(titles)) {
        const qsizetype found = text.indexOf(title);
        EXPECT_GT(found, at) << title.toStdString() << " is printed out of the list's order";
        at = found;
    }
}

} // namespace
} // namespace cv::app
