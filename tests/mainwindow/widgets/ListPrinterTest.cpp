/*
 * Checks how ListPrinter cuts a table view into pages and prints it to PDF, and that the view
 * comes back unchanged. The page arithmetic is tested first with plain numbers; after that shown
 * views are printed, and the returned bands are compared with the page size and the written PDF.
 * The view tests wait for the window to be exposed before measuring or grabbing, because header
 * heights and pixels depend on finished layout. State to be compared later is recorded before
 * print runs.
 */
#include "mainwindow/widgets/ListPrinter.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using cv::mainwindow::ListPrinter;
using cv::mainwindow::PrintedPage;

TEST(ListPrinter, PageBreaksOnWholeSteps)
{
    // With a step of 21, a 50-point page holds two whole steps, 42, and the last band stops at the
    // content height. When rowsTop is not a multiple of 21 the start moves up: 31 leaves 10, so
    // the first page begins at 10 - 21 = -11 and ends at 31, where the rows start. 42 leaves
    // nothing, so the start stays 0.
    const struct {
        int content;
        qreal page;
        int rowsTop;
        std::vector<PrintedPage> expected;
    } cases[] = {
        {100, 50.0, 0, {{0, 42}, {42, 84}, {84, 100}}},
        {42, 63.0, 0, {{0, 42}}},
        {126, 62.9, 0, {{0, 42}, {42, 84}, {84, 126}}}, // just short of three steps: two
        {0, 500.0, 0, {}},
        {30, 10.0, 0, {{0, 10}, {10, 20}, {20, 30}}}, // a page under one step still advances
        // A 31-point header: the first page starts 11 points above the list, so every page
        // ends on a row boundary.
        {100, 50.0, 31, {{-11, 31}, {31, 73}, {73, 100}}},
        {100, 50.0, 42, {{0, 42}, {42, 84}, {84, 100}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListPrinter::pageBreaks(c.content, c.page, c.rowsTop), c.expected)
            << c.content << " " << c.rowsTop;
}

TEST(ListPrinter, PrintsTwoHundredRowsToPdfAndLeavesTheListAsItWas)
{
    QStandardItemModel model(200, 3);
    for (int row = 0; row < 200; ++row) {
        model.setData(model.index(row, 0), QStringLiteral("Issue %1").arg(row + 1));
        model.setData(model.index(row, 1), QStringLiteral("Publisher %1").arg(row % 7));
        model.setData(model.index(row, 2), row % 11);
    }
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    // Rows exactly one step high let page ends fall between rows.
    view.verticalHeader()->setDefaultSectionSize(ListPrinter::kPageStep);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Already in the print font, so the header's height while printing is known here.
    QFont printFont = view.font();
    printFont.setPointSize(ListPrinter::kFontPointSize);
    view.setFont(printFont);
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Selection and scroll position leave their initial values, so a print that merely reset them
    // would be noticed.
    view.selectRow(42);
    view.verticalScrollBar()->setValue(30);

    const QRect geometry = view.geometry();
    const QFont font = view.font();
    const int headerHeight = view.horizontalHeader()->height();
    const int scroll = view.verticalScrollBar()->value();
    const QImage before = view.grab().toImage();

    const QString path = cv::test::testHome() + QStringLiteral("/list.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // At 72 dots per inch one device unit is one point.
    printer.setResolution(72);
    const std::vector<PrintedPage> pages = ListPrinter::print(view, printer);

    // Landscape, and every page but the last ends on a whole number of 21-point steps.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_GT(pages.size(), 1u);
    const int contentHeight = view.horizontalHeader()->height() + ListPrinter::kHeaderExtraHeight +
                              200 * ListPrinter::kPageStep + ListPrinter::kPageStep;
    // Page height in the list's own units: at a scale of 0.6, 300 points of paper take 500 units
    // of list.
    const qreal pageHeight =
        printer.pageLayout().paintRect(QPageLayout::Point).height() / ListPrinter::kScale;
    const int rowsTop =
        view.frameWidth() + view.horizontalHeader()->height() + ListPrinter::kHeaderExtraHeight;
    EXPECT_LE(pages.front().top, 0);
    // The last page is left out because it ends with the content, not on a step.
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        EXPECT_EQ((pages[i].bottom - pages[i].top) % ListPrinter::kPageStep, 0) << i;
        EXPECT_EQ((pages[i].bottom - rowsTop) % ListPrinter::kPageStep, 0) << i; // no row cut
        EXPECT_LE(pages[i].bottom - pages[i].top, pageHeight) << i;
        // Together with the check above, this demands as many whole steps as fit: for 500 units,
        // 483 (23 * 21) passes, while 462 is not above 479.
        EXPECT_GT(pages[i].bottom - pages[i].top, pageHeight - ListPrinter::kPageStep) << i;
        EXPECT_EQ(pages[i + 1].top, pages[i].bottom);
    }
    EXPECT_GE(pages.back().bottom, contentHeight - 2 * view.frameWidth() - 2);

    // The file holds as many landscape pages, drawn at 60 %.
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after /Page must not be an s, so the /Pages tree node is not counted. Latin-1
    // maps each byte to one character, so binary data cannot break the conversion.
    const qsizetype pageObjects =
        QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_EQ(pageObjects, qsizetype(pages.size()));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([\\d.]+) ([\\d.]+)\\s*\\]"))
            .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());

    // The list looks and behaves as before.
    EXPECT_EQ(view.geometry(), geometry);
    EXPECT_EQ(view.font(), font);
    EXPECT_EQ(view.horizontalHeader()->height(), headerHeight);
    EXPECT_EQ(view.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Fatal on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows().front().row(), 42);
    // Lets pending layout and paint events run before the second picture is taken.
    QTest::qWait(10);
    EXPECT_EQ(view.grab().toImage(), before);
}

TEST(ListPrinter, RendersTheBandOfEachPage)
{
    // What a page shows is the list from its top: the first page starts with the header, the
    // second with a row further down.
    QStandardItemModel model(100, 1);
    for (int row = 0; row < 100; ++row)
        model.setData(model.index(row, 0), QStringLiteral("Row %1").arg(row));
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(ListPrinter::kPageStep);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // 100 rows of 21 need 2100 plus the header, so the whole list is visible without scrolling.
    view.resize(200, 3000);
    const QImage whole = view.grab().toImage();

    QImage band(200, 210, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    band.fill(Qt::white);
    QPainter painter(&band);
    // The region starts 420 down, twenty steps, and its top left corner lands on the target
    // offset, at the top of the band.
    view.render(&painter, QPoint(0, 0), QRegion(0, 420, 200, 210));
    painter.end();
    EXPECT_EQ(band, whole.copy(0, 420, 200, 210).convertToFormat(QImage::Format_ARGB32));
}

TEST(ListPrinter, PutsBackTheListFontAndHeader)
{
    QStandardItemModel model(10, 2);
    QTableView view;
    view.setModel(&model);
    QFont font = view.font();
    // Starts four points below the print font, so a font left behind by print would show. The
    // 200-row test cannot tell, as its view already has the print size.
    font.setPointSize(ListPrinter::kFontPointSize - 4);
    view.setFont(font);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int headerHeight = view.horizontalHeader()->height();
    const QImage before = view.grab().toImage();

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(cv::test::testHome() + QStringLiteral("/small.pdf"));
    EXPECT_EQ(ListPrinter::print(view, printer).size(), 1u);
    EXPECT_EQ(view.font(), font);
    EXPECT_EQ(view.horizontalHeader()->height(), headerHeight);
    QTest::qWait(10);
    EXPECT_EQ(view.grab().toImage(), before);
}
