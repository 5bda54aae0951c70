// Edit Multiple Comics over every comic of a rich collection, from the Edit menu of its document
// window: the window opens from what memory holds, reading no comic's row from the store, and its
// OK stamps the edit time on every comic while reading the time-zone rules a few times, not a few
// times a comic.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "support/collection/RichCollection.h"
#include "support/model/SelectCounter.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <ctime>

#include <dlfcn.h>

namespace
{

// Every turn of a time between local and universal time goes through the C library, which reads
// the time-zone rules for it: the test program's own definitions count the turns Qt and the
// program ask for, and pass them on.
std::atomic<int>& timeZoneReads()
{
    static std::atomic<int> reads{0};
    return reads;
}

template <class Function>
Function libraryFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" time_t mktime(struct tm* time)
{
    static const auto real = libraryFunction<time_t (*)(struct tm*)>("mktime");
    ++timeZoneReads();
    return real(time);
}

extern "C" struct tm* localtime_r(const time_t* time, struct tm* result)
{
    static const auto real = libraryFunction<struct tm* (*)(const time_t*, struct tm*)>("localtime_r");
    ++timeZoneReads();
    return real(time, result);
}

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

constexpr int kComics = 60;

class MultipleEditWindowTest : public DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        document::PackageError error;
        ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
        test::generateRichCollection(*session.document(), test::RichCollectionSize{kComics});
        session.closeDocument();
        defaults.setValue(u"kPreferencesNotifyOverdueLoans"_s, false);
        defaults.setValue(u"kPreferencesConfirmOnCancel"_s, false);
        openPackage(1);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return session.document()->state() == document::CBDocument::State::Ready; },
            30000));
        // The whole collection, as the first folder shows it.
        lists().folders().selectFolder(lists().folders().root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() >= kComics; }))
            << listModel().rowCount();
    }

    model::SqliteDatabase& store() const { return session.context()->store().mainConnection(); }

    QAction* menuItem(const QString& menuTitle, const QString& itemText) const
    {
        for (QAction* top : window()->menuBar()->actions()) {
            if (!top->menu() || top->text().remove(u'&') != menuTitle)
                continue;
            emit top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions())
                if (item->text().remove(u'&') == itemText)
                    return item;
        }
        return nullptr;
    }

    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }

    // Edit > Select All, then Edit > Edit Multiple Comics..., until the window shows.
    CBComicEditWindow* editEveryComic()
    {
        QAction* selectAll = menuItem(u"Edit"_s, u"Select All"_s);
        EXPECT_NE(selectAll, nullptr);
        if (!selectAll)
            return nullptr;
        selectAll->trigger();
        QApplication::processEvents();
        QAction* command = menuItem(u"Edit"_s, u"Edit Multiple Comics..."_s);
        EXPECT_TRUE(command && command->isEnabled());
        if (!command || !command->isEnabled())
            return nullptr;
        command->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return editWindow() && editWindow()->isVisible(); }));
        return editWindow();
    }

    qint64 storedCount(const QString& sql) const
    {
        model::SqliteStatement statement(store(), sql);
        return statement.step() ? statement.int64(0) : -1;
    }
};

TEST_F(MultipleEditWindowTest, OpeningOnEveryComicReadsNoComicFromTheStore)
{
    const test::SelectCounter reads(store().handle());
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->selectedCollectibles().size(), kComics);
    // The plot and the notes of several comics show empty, as they are written only when typed.
    for (const char* key : {"Plot", "Notes"}) {
        auto* view = window->control(QString::fromLatin1(key));
        ASSERT_NE(view, nullptr) << key;
        EXPECT_TRUE(view->property("plainText").toString().isEmpty()) << key;
    }
    EXPECT_EQ(reads.selects(), 0);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(editWindow(), nullptr);
}

TEST_F(MultipleEditWindowTest, SavingEveryComicReadsTheTimeZoneRulesAFewTimes)
{
    CBComicEditWindow* window = editEveryComic();
    ASSERT_NE(window, nullptr);
    const qsizetype comics = window->selectedCollectibles().size();
    ASSERT_GE(comics, kComics);
    auto* edition = qobject_cast<QComboBox*>(window->control(u"editionString"_s));
    ASSERT_TRUE(edition && edition->lineEdit());
    window->tabView()->setCurrentIndex(0);
    edition->lineEdit()->setFocus();
    QTest::keyClicks(edition->lineEdit(), u"Second Printing"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    const int readsBefore = timeZoneReads();
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    const int reads = timeZoneReads() - readsBefore;
    ASSERT_EQ(editWindow(), nullptr) << "OK ends the edit";

    // Every comic holds the new edition and an edit time of now.
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic"_s), comics);
    {
        model::Context& main = *session.context();
        model::Context stored(main.store(), main.mapping(), model::Context::Role::Background);
        const model::Context::ReadScope reading(stored);
        qsizetype holding = 0;
        for (model::Object* comic : stored.fetch({u"Comic"_s}).objects)
            holding += comic->valueForKey(u"editionString").toString() == u"Second Printing"_s;
        EXPECT_EQ(holding, comics);
    }
    EXPECT_EQ(storedCount(u"SELECT count(*) FROM comic WHERE LastEditDate >= %1"_s.arg(
                  before.toMSecsSinceEpoch())),
              comics);
    EXPECT_LT(reads, kComics / 2) << "the time-zone rules were read " << reads << " times for "
                                  << comics << " comics";
}

} // namespace
} // namespace cv::app
