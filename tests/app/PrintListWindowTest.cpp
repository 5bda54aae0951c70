// File > Print List... prints the whole list as text: every row once and whole, on landscape
// pages that break between rows. The printed PDF is read back with pdftotext.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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
        window()->resize(1400, 900);
        window()->show();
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

} // namespace
} // namespace cv::app
