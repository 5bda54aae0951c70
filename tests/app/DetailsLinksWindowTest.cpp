// The details pane of the document window as the application makes it, on the example
// database: the page's links are carried out (the rating popup, the read toggle, the cover search
// by command name, the image popup), the pane's context menu chooses the view template, and the
// rating shows on the list's scale of ten.

#include "DocumentWindowFixture.h"
#include "app/commands/DetailsContextMenu.h"
#include "app/commands/WindowCommands.h"
#include "app/window/RatingPopup.h"
#include "app/window/WindowDetails.h"
#include "document/CBComicDocument.h"
#include "document/MenuValidation.h"
#include "document/UserDefaults.h"
#include "editing/widgets/CBImagePopupController.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/DetailsLinkHandler.h"
#include "folders/TemplateKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// The tests share one rhythm: showRow puts a comic on the pane, clickLink presses a link on its
// page, and waitForPageAfter waits for the page that results. pagesShown() serves as a growing
// counter, so its value must be read before the step that redraws. Read afterwards, it would
// already include the new page and the wait would run out.
class DetailsLinksWindowTest : public DocumentWindowFixture
{
protected:
    void openExample()
    {
        writeExample();
        openPackage(3);
    }

    WindowDetails& details() const { return *parts.details; }
    TextBrowserDetailsView* page() const
    {
        // clickLink and the text checks read a QTextDocument, so these tests need the pane to use
        // the text browser view. With another kind of view the cast gives null.
        return dynamic_cast<TextBrowserDetailsView*>(&details().pane().detailsView());
    }
    model::CBComic* comicAt(int row) const
    {
        return dynamic_cast<model::CBComic*>(listModel().objectAt(listModel().index(row, 0)));
    }
    // Selects the row and waits until the pane shows its comic's page.
    model::CBComic* showRow(int row)
    {
        model::CBComic* comic = comicAt(row);
        EXPECT_NE(comic, nullptr);
        // Taken before the selection changes, so a page shown during setCurrentIndex still counts
        // as new.
        const int before = details().pane().pagesShown();
        lists().listView()->selectionModel()->setCurrentIndex(listModel().index(row, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        // Both conditions are needed: a new page alone could belong to the comic shown before, and
        // the right comic alone does not prove that its page has been drawn.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return details().pane().pagesShown() > before &&
                   details().currentCollectible() == comic;
        }));
        return comic;
    }
    // Clicks the page's first link to `href` where it shows, as the user would.
    bool clickLink(const QString& href) const
    {
        // The link is found by its text format: a fragment is a run of characters with one format,
        // so a link is a run whose anchorHref equals `href` exactly, final slash included. The
        // result is false when no fragment matches, and nothing is clicked then.
        TextBrowserDetailsView* view = page();
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().anchorHref() != href)
                    continue;
                QTextCursor cursor(view->document());
                // One past the start, so the cursor stands between the link's first and second
                // characters. For a fragment at position 40 it stands at 41, and two pixels to the
                // left of it lies character 40, inside the link.
                cursor.setPosition(fragment.fragment().position() + 1);
                view->ensureCursorVisible();
                view->setTextCursor(cursor);
                // Has to come before cursorRect, which answers in viewport coordinates: a point
                // computed before scrolling would miss the link.
                view->ensureCursorVisible();
                const QPoint at = view->cursorRect(cursor).center() - QPoint(2, 0);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        }
        return false;
    }
    void waitForPageAfter(int before) const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return details().pane().pagesShown() > before; }));
    }
};

TEST_F(DetailsLinksWindowTest, TheRatingLinkOpensThePopupWhoseChoiceIsStoredAndShownOutOfTen)
{
    defaults.setValue(u"kPreferencesRatingChangesReadSeenIt"_s, true);
    openExample();
    model::CBComic* comic = showRow(1);
    // Starts unread, so that the read state checked after the popup closes can only come from the
    // rating.
    comic->setValueForKey(u"ReadIt", model::Value(false));
    comic->setValueForKey(u"MyRating", model::Value(qint64(8)));
    // The page on show was drawn before the two values were set, so it is refreshed, and the
    // counter is read first.
    int before = details().pane().pagesShown();
    details().refresh();
    waitForPageAfter(before);
    // A comic rated 8 shows 8 of the list's 10 stars.
    const QString text = page()->toPlainText();
    // U+2605 is the filled star and U+2606 the empty one: 8 and 2 make up the scale of ten.
    EXPECT_EQ(text.count(QChar(0x2605)), 8) << text.toStdString();
    EXPECT_EQ(text.count(QChar(0x2606)), 2);

    ASSERT_TRUE(clickLink(u"http://editrating.html/"_s));
    RatingPopup* popup = details().ratingPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->rating(), 8);
    // The third star from the left: a rating of 3.
    int x = 0;
    // Asks the popup itself which star lies under each pixel, from the left, so the test does not
    // depend on the width of a star. The loop stops at the first pixel of the third star, and the
    // click goes two pixels further in.
    while (popup->ratingAt(x) != 3)
        ++x;
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(x + 2, popup->height() / 2));
    EXPECT_EQ(popup->rating(), 3);
    // Closing the popup is what stores the choice and leads to a new page, so the counter is read
    // before it. The value is checked right after close() with no wait, which means storing and
    // saving must be done by the time it returns.
    before = details().pane().pagesShown();
    popup->close();
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 3);
    EXPECT_TRUE(comic->valueForKey(u"ReadIt").toBool()) << "a rating marks the comic read";
    EXPECT_FALSE(session.document()->context()->hasChanges()) << "saved at once";
    waitForPageAfter(before);
    // The first new page need not be the one with the new rating, so the three stars are waited
    // for as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page()->toPlainText().count(QChar(0x2605)) == 3; }));

    // Escape puts back the rating the popup opened with.
    ASSERT_TRUE(clickLink(u"http://editrating.html/"_s));
    popup = details().ratingPopup();
    ASSERT_NE(popup, nullptr);
    // Moves the choice first, so that Escape has something to put back.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 3);
}

TEST_F(DetailsLinksWindowTest, OnlyARatingAboveZeroStampsTheReadDate)
{
    defaults.setValue(u"kPreferencesRatingChangesReadSeenIt"_s, true);
    // The two preferences form a chain: a rating marks the comic read, and being read stamps the
    // date. With both on, a missing date can only be due to the rating of zero.
    defaults.setValue(u"kPreferencesReadItSeenItChangesDate"_s, true);
    openExample();
    model::CBComic* comic = showRow(2);
    comic->setValueForKey(u"ReadIt", model::Value(false));
    comic->setValueForKey(u"ReadYear", model::Value(QString()));
    // Not zero, so that choosing 0 is a real change, from 4 to 0.
    comic->setValueForKey(u"MyRating", model::Value(qint64(4)));

    // Cleared to no rating: nothing was read, so no date is stamped.
    ASSERT_TRUE(clickLink(u"http://editrating.html/"_s));
    ASSERT_NE(details().ratingPopup(), nullptr);
    const int pages = details().pane().pagesShown();
    QTest::keyClick(details().ratingPopup(), Qt::Key_0);
    QTest::keyClick(details().ratingPopup(), Qt::Key_Return);
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 0);
    EXPECT_FALSE(comic->valueForKey(u"ReadIt").toBool());
    EXPECT_TRUE(comic->valueForKey(u"ReadYear").toString().isEmpty());

    // Once the list and the page are shown again, the link opens a new popup.
    waitForPageAfter(pages);
    // The old popup has to be gone first. Otherwise the non-null check after the next click could
    // be met by the popup that was just closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return details().ratingPopup() == nullptr; }));
    ASSERT_TRUE(clickLink(u"http://editrating.html/"_s));
    ASSERT_NE(details().ratingPopup(), nullptr);
    QTest::keyClick(details().ratingPopup(), Qt::Key_6);
    QTest::keyClick(details().ratingPopup(), Qt::Key_Return);
    // The same steps with 6 in place of 0 now set all three values: the rating, the read state and
    // the current year.
    EXPECT_EQ(comic->valueForKey(u"MyRating").toInt(), 6);
    EXPECT_TRUE(comic->valueForKey(u"ReadIt").toBool());
    EXPECT_EQ(comic->valueForKey(u"ReadYear").toString(),
              QString::number(QDate::currentDate().year()));
}

TEST_F(DetailsLinksWindowTest, TheReadLinkTogglesTheComicsReadStateInTheStore)
{
    openExample();
    model::CBComic* comic = showRow(0);
    // The test works from whichever state the example's comic has. If it was read, the click must
    // give unread, a ReadTimes of 0 and "Not read yet"; if it was unread, it must give read, a
    // ReadTimes above 0 and "Read".
    const bool wasRead = comic->valueForKey(u"ReadIt").toBool();
    const int before = details().pane().pagesShown();
    ASSERT_TRUE(clickLink(u"http://changeread.html/"_s));
    EXPECT_EQ(comic->valueForKey(u"ReadIt").toBool(), !wasRead);
    EXPECT_EQ(comic->valueForKey(u"ReadTimes").toInt() > 0, !wasRead);
    EXPECT_FALSE(session.document()->context()->hasChanges());
    waitForPageAfter(before);
    // The comparison respects case, so the small r in "Not read yet" does not pass for "Read".
    EXPECT_TRUE(page()->toPlainText().contains(wasRead ? u"Not read yet"_s : u"Read"_s));
}

TEST_F(DetailsLinksWindowTest, TheCoverSearchAndTheMenusFindCoverRunTheCommandByName)
{
    openExample();
    showRow(0);
    int searches = 0;
    // The counting handler takes the command's place in the registry. The link and the menu entry
    // can both raise the count only by running the command under this name.
    parts.commands->registry().setHandler(QLatin1String(document::MenuActions::kSearchImages),
                                          [&searches](QAction*) { ++searches; });
    // The example's first comic may have a cover; the pseudo-link is what the template offers
    // for one without, so it is followed as the view would follow it.
    DetailsLinkHandler* handler = details().pane().detailsView().linkHandler();
    ASSERT_NE(handler, nullptr);
    // decideNavigation turns the URL into an action and the handler carries it out, with no page
    // or mouse involved. The count is checked at once, so the command must run within this call.
    handler->performLinkAction(decideNavigation(NavigationType::LinkClicked,
                                                QUrl(u"http://searchcover.html/"_s), {},
                                                handler->linkContext()));
    EXPECT_EQ(searches, 1);

    const QPoint at = page()->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, page()->viewport()->mapToGlobal(at));
    // sendEvent returns only when the event has been handled, so the menu has to open without
    // blocking; a menu run with exec() would hold the test here.
    QApplication::sendEvent(page()->viewport(), &event);
    QMenu* menu = details().contextMenu().menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles.append(action->text());
    // The order matters as well as the titles: the cover entry is taken as the last action below,
    // and the refresh entry is taken by its index 1 in the next test.
    EXPECT_EQ(titles, (QStringList{u"Templates for Details View"_s, u"Refresh Template"_s,
                                   u"Find Cover Image"_s}));
    menu->hide();
    menu->actions().last()->trigger();
    EXPECT_EQ(searches, 2);
}

TEST_F(DetailsLinksWindowTest, TheContextMenuChoosesTheTemplateVariantAndRefreshes)
{
    openExample();
    showRow(0);
    DetailsContextMenu& contextMenu = details().contextMenu();
    QMenu* menu = contextMenu.rebuild();
    // The first entry holds the submenu of templates, and each template with variants holds a
    // further submenu. Entries without one are passed over when the variants are gathered.
    QMenu* templates = menu->actions().first()->menu();
    ASSERT_NE(templates, nullptr);
    ASSERT_FALSE(templates->actions().isEmpty());
    // The view templates, each with its variants; the variant in use is ticked.
    QList<QAction*> variants;
    for (QAction* entry : templates->actions())
        if (entry->menu())
            variants.append(entry->menu()->actions());
    ASSERT_GE(variants.size(), 2);
    int ticked = 0;
    QAction* other = nullptr;
    // Counts the ticked variants and keeps the first unticked one. With at least two variants and
    // exactly one ticked, there is sure to be another to choose.
    for (QAction* variant : variants) {
        if (variant->isChecked())
            ++ticked;
        else if (!other)
            other = variant;
    }
    EXPECT_EQ(ticked, 1);
    ASSERT_NE(other, nullptr);

    // Compared by address after the choice, so another variant must be another object.
    const CBTemplateSubItem* before = details().templates().detailsTemplate();
    int pages = details().pane().pagesShown();
    const QString chosen = other->text();
    other->trigger();
    EXPECT_NE(details().templates().detailsTemplate(), before);
    EXPECT_EQ(defaults.stringValue(QLatin1String(TemplateKeys::kDefaultDetailTemplateVariant)),
              chosen);
    waitForPageAfter(pages);

    // Read afresh, because choosing the variant has already raised the count.
    pages = details().pane().pagesShown();
    contextMenu.rebuild()->actions().at(1)->trigger(); // "Refresh Template"
    waitForPageAfter(pages);
}

TEST_F(DetailsLinksWindowTest, APersonImageShowsInItsOriginalSizeInTheImagePopup)
{
    openExample();
    showRow(0);
    // The file exists only under "original", while the link below names a file of the same name
    // under "small", which is never made. The popup can get its picture only by going from the
    // small folder to its sibling.
    const QString folder = home.path() + u"/people"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"/original"_s));
    // The sides differ, so the size check would also notice a picture that was turned or scaled.
    QImage original(60, 80, QImage::Format_RGB32);
    original.fill(Qt::darkCyan);
    ASSERT_TRUE(original.save(folder + u"/original/face.png"_s));

    DetailsLinkHandler* handler = details().pane().detailsView().linkHandler();
    handler->performLinkAction(decideNavigation(
        NavigationType::LinkClicked, QUrl(u"http://personimage.html/"_s),
        QUrl::fromLocalFile(folder + u"/small/face.png"_s), handler->linkContext()));
    auto* popup = qobject_cast<CBImagePopupController*>(details().imagePopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The popup may be visible before its image has been loaded, so the image is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->image().isNull(); }));
    EXPECT_EQ(popup->image().size(), original.size());
    popup->close();
}

} // namespace
} // namespace cv::app
