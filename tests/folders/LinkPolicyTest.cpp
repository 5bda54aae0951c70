/*
 * Feeds a table of navigations to decideNavigation and compares each returned LinkDecision with
 * the expected one. The loop turns a row's link and image strings into QUrls, sets the comic flag
 * in a context shared by the rows, and checks action, target and url. Rows that expect {} rely on
 * the defaults of LinkDecision, while those for forms, back and reload name Refuse outright.
 */
#include "folders/LinkPolicy.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

using Action = LinkDecision::Action;

// Rows are filled by position, so the order of the members matters. In expected, target carries a
// local path or image address and url an address to open outside the program.
struct Case {
    const char* name;
    NavigationType type;
    QString link;
    QString image;
    bool comic;
    LinkDecision expected;
};

TEST(LinkPolicy, OnlyPseudoLinksOwnLocalLinksAndWebOrMailAddressesDoAnything)
{
    LinkContext context;
    // The list settles what a plus sign in a link means: tarnel+1.cbz is expected to open "tarnel
    // 1.cbz", because that name is listed with a space, while tarnel+2.cbz keeps its plus. The
    // desktop entry is listed too, so its row shows that being listed is not enough.
    context.localLinks = {u"/tmp/Comic Files/tarnel 1.cbz"_s,
                          u"file:///tmp/Comic%20Files/tarnel+2.cbz"_s,
                          u"/usr/share/applications/evil.desktop"_s};
    const auto link = NavigationType::LinkClicked;
    // Stands for an absent link or image, since an empty string gives an empty QUrl.
    const QString none;
    // Serves both as the clicked link, through toString(), and as the expected url, so the query
    // has to survive.
    const QUrl web(u"https://northwind.example.invalid/tarnel?issue=1"_s);

    // In the person image row both "small" path parts have to become "original", not just the
    // first.
    const std::vector<Case> cases = {
        {"the program's own loads",
         NavigationType::Other,
         u"about:blank"_s,
         none,
         false,
         {Action::Load, {}, {}}},
        {"a form",
         NavigationType::FormSubmitted,
         u"http://a.invalid/"_s,
         none,
         false,
         {Action::Refuse, {}, {}}},
        {"back", NavigationType::BackForward, none, none, false, {Action::Refuse, {}, {}}},
        {"reload", NavigationType::Reload, none, none, false, {Action::Refuse, {}, {}}},
        {"a form again",
         NavigationType::FormResubmitted,
         none,
         none,
         false,
         {Action::Refuse, {}, {}}},
        {"cover search",
         link,
         u"http://searchcover.html/"_s,
         none,
         false,
         {Action::SearchCover, {}, {}}},
        {"cover search around a cover",
         link,
         u"http://searchcover.html"_s,
         u"file:///tmp/cover.png"_s,
         false,
         {Action::SearchCover, {}, {}}},
        {"rating", link, u"http://editrating.html/"_s, none, false, {Action::EditRating, {}, {}}},
        {"a local image without a link",
         link,
         none,
         u"file:///tmp/covers/a%20b.jpg"_s,
         false,
         {Action::ShowImage, u"/tmp/covers/a b.jpg"_s, {}}},
        {"person image in its large size",
         link,
         u"http://personimage.html/"_s,
         u"http://img.invalid/small/people/small/ada.jpg"_s,
         false,
         {Action::ShowImage, u"http://img.invalid/original/people/original/ada.jpg"_s, {}}},
        {"person link without an image", link, u"http://personimage.html/"_s, none, false, {}},
        {"a local link, plus signs and escapes as spaces",
         link,
         u"http://local_/tmp/Comic%20Files/tarnel+1.cbz"_s,
         none,
         false,
         {Action::OpenLocalFile, u"/tmp/Comic Files/tarnel 1.cbz"_s, {}}},
        {"a local link with a real plus sign",
         link,
         u"http://local_/tmp/Comic%20Files/tarnel+2.cbz"_s,
         none,
         false,
         {Action::OpenLocalFile, u"/tmp/Comic Files/tarnel+2.cbz"_s, {}}},
        {"a local path the item does not link",
         link,
         u"http://local_/etc/passwd"_s,
         none,
         false,
         {}},
        {"a linked desktop entry",
         link,
         u"http://local_/usr/share/applications/evil.desktop"_s,
         none,
         false,
         {}},
        {"read state of a comic",
         link,
         u"http://changeread.html/"_s,
         none,
         true,
         {Action::ToggleRead, {}, {}}},
        {"read state of anything else", link, u"http://changeread.html/"_s, none, false, {}},
        {"a web page", link, web.toString(), none, false, {Action::OpenExternal, {}, web}},
        {"plain http",
         link,
         u"http://northwind.example.invalid/"_s,
         none,
         false,
         {Action::OpenExternal, {}, QUrl(u"http://northwind.example.invalid/"_s)}},
        {"mail",
         link,
         u"mailto:editor@northwind.example.invalid"_s,
         none,
         false,
         {Action::OpenExternal, {}, QUrl(u"mailto:editor@northwind.example.invalid"_s)}},
        {"a file link", link, u"file:///tmp/Comic%20Files/tarnel%201.cbz"_s, none, false, {}},
        {"a desktop file", link, u"file:///usr/share/applications/evil.desktop"_s, none, false, {}},
        {"script", link, u"javascript:alert(1)"_s, none, false, {}},
        {"another scheme", link, u"ftp://files.invalid/x"_s, none, false, {}},
        {"no link at all", link, none, none, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context outlives the row, so the flag is set each time; otherwise the one comic row
        // would pass its true on to the rows after it.
        context.selectionIsComic = c.comic;
        const LinkDecision decision =
            decideNavigation(c.type, QUrl(c.link), QUrl(c.image), context);
        // Compared as int so that a failure prints the action's number. EXPECT lets the other two
        // fields and the remaining rows still be checked.
        EXPECT_EQ(int(decision.action), int(c.expected.action));
        EXPECT_EQ(decision.target, c.expected.target);
        EXPECT_EQ(decision.url, c.expected.url);
    }
}

} // namespace
