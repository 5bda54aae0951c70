/*
 * Drives the text browser details pane as a reader would: a test renders a fixture page to HTML,
 * shows it in a visible view, clicks links by their href and inspects the decisions that a
 * recording handler received in place of the window. show() has to come before click(), because
 * the click position is looked up in the laid out document. The last test clicks nothing and asks
 * the view for resources directly.
 */
#include "folders/DetailsPageFixture.h"

#include "folders/DetailsLinkHandler.h"
#include "folders/DetailsRenderer.h"
#include "folders/widgets/TextBrowserDetailsView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

// Records what the pane asks its window to do.
class RecordingLinkHandler : public DetailsLinkHandler
{
public:
    LinkContext linkContext() const override { return context; }
    void performLinkAction(const LinkDecision& decision) override { decisions.push_back(decision); }

    // Tests change this between clicks; as long as it lists no local links, a click on one must
    // come to nothing.
    LinkContext context;
    std::vector<LinkDecision> decisions;
};

// Where the text browser shows the first character of the link to `href`.
std::optional<QPoint> linkPosition(TextBrowserDetailsView& view, const QString& href)
{
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(view.document());
            cursor.setPosition(fragment.position());
            // Scrolls the link into view first, since cursorRect() answers in viewport coordinates
            // and a click outside the viewport would miss.
            view.setTextCursor(cursor);
            view.ensureCursorVisible();
            // A cursor rectangle marks a gap between characters, so the cursor goes behind the
            // first character and the point is taken two pixels back, inside the link.
            cursor.setPosition(fragment.position() + 1);
            const QRect rect = view.cursorRect(cursor);
            return rect.center() - QPoint(2, 0);
        }
    }
    return std::nullopt;
}

class TextBrowserDetails : public testing::Test
{
protected:
    TextBrowserDetails()
    {
        view.resize(800, 900);
        view.setLinkHandler(&handler);
        view.show();
    }

    void show(const DetailsPageFixture& fixture)
    {
        const RenderResult result = DetailsRenderer().render(fixture.page());
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        view.showPage(result.html, fixture.folder);
        QApplication::processEvents();
    }

    void click(const QString& href)
    {
        const std::optional<QPoint> at = linkPosition(view, href);
        ASSERT_TRUE(at.has_value()) << href.toStdString();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, *at);
    }

    // Declared before the view, which holds a pointer to it, so that it is destroyed after the
    // view.
    RecordingLinkHandler handler;
    TextBrowserDetailsView view;
};

TEST_F(TextBrowserDetails, TheCoverSearchAndRatingLinksReachTheWindow)
{
    DetailsPageFixture fixture;
    // Without a cover the page shows a placeholder that links to the cover search, which the first
    // click needs.
    fixture.coverPath.clear();
    show(fixture);
    EXPECT_TRUE(view.toPlainText().contains(u"Tarnel #1 - Lanterns over Harrowgate"_s));

    click(u"http://searchcover.html/"_s);
    click(u"http://editrating.html/"_s);
    ASSERT_EQ(handler.decisions.size(), 2u);
    EXPECT_EQ(handler.decisions[0].action, LinkDecision::Action::SearchCover);
    EXPECT_EQ(handler.decisions[1].action, LinkDecision::Action::EditRating);
}

TEST_F(TextBrowserDetails, LocalLinksOpenOnlyWhenTheItemHasThem)
{
    DetailsPageFixture fixture;
    show(fixture);
    // linkPosition() compares href strings exactly, so this is spelled as in the page, with the
    // space as %20 and the plus sign left alone.
    const QString href = u"http://local_/tmp/Comic%20Files/tarnel+1.cbz"_s;

    click(href);
    EXPECT_TRUE(handler.decisions.empty());

    handler.context.localLinks = {fixture.localLink};
    click(href);
    ASSERT_EQ(handler.decisions.size(), 1u);
    EXPECT_EQ(handler.decisions[0].action, LinkDecision::Action::OpenLocalFile);
    EXPECT_EQ(handler.decisions[0].target, fixture.localLink);
}

TEST_F(TextBrowserDetails, LoadsTheTemplateStyleSheetAndLocalImagesOnly)
{
    DetailsPageFixture fixture;
    show(fixture);
    const QVariant css =
        view.loadResource(QTextDocument::StyleSheetResource, QUrl(u"tarnel-view-light.css"_s));
    EXPECT_TRUE(css.toString().contains(u"span.searchresult"_s) ||
                css.toByteArray().contains("span.searchresult"));
    const QVariant cover =
        view.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(fixture.coverPath));
    EXPECT_TRUE(cover.isValid());
    // The address is on the loopback interface, so even an attempted load would not leave the
    // machine.
    EXPECT_FALSE(
        view.loadResource(QTextDocument::ImageResource, QUrl(u"http://127.0.0.1:9/x.png"_s))
            .isValid());
}

} // namespace
