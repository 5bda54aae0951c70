/*
 * Checks which web address each help, support, cloud and report command opens, and that it opens
 * none when the setting holds no web address. One table of cases drives both tests: first with
 * every site set, then with unusable settings, where the same commands must all return false. A
 * recording opener takes the place of the browser. The last tests look at the help tables and the
 * version parser that the addresses are built from.
 */
#include "document/WebPages.h"
#include "document/HelpPages.h"
#include "document/UserDefaults.h"
#include "support/ui/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Settings in memory only, with every site set.
std::unique_ptr<UserDefaults> sitesSet()
{
    auto defaults = std::make_unique<UserDefaults>(QString());
    // This site ends in a slash and the others do not, so the expected addresses also show that
    // joining a path neither doubles nor loses the slash.
    defaults->setValue(QLatin1String(WebSiteKeys::kMakerSite),
                       QStringLiteral("https://maker.example.org/"));
    defaults->setValue(QLatin1String(WebSiteKeys::kReportSite),
                       QStringLiteral("http://db.example.org/base"));
    defaults->setValue(QLatin1String(WebSiteKeys::kCloudSite),
                       QStringLiteral("https://cloud.example.org"));
    defaults->setValue(QLatin1String(WebSiteKeys::kCloudCollectionSite),
                       QStringLiteral("https://my.cloud.example.org/users"));
    return defaults;
}

// The command takes the WebPages as an argument instead of capturing one, so the same row can run
// against different settings. Its bool result says whether an address was opened.
struct PageCase {
    const char* name;
    std::function<bool(const WebPages&)> command;
    const char* address; // nullptr: nothing is opened
};

// Covers the edges of both help tables and the escaping of outside text. Help id 54 has no page
// while topic 54 has one, version 3.1.207 becomes 3_1_207, and a slash in a user name turns into
// %2F so that it cannot start a new path segment.
std::vector<PageCase> pageCases()
{
    return {
        {"help 39", [](const WebPages& w) { return w.showHelp(39); },
         "https://maker.example.org/comic/manual/export-tavcomics.html"},
        {"help 0", [](const WebPages& w) { return w.showHelp(0); },
         "https://maker.example.org/comic/manual/index.html"},
        {"help 48 keeps its anchor", [](const WebPages& w) { return w.showHelp(48); },
         "https://maker.example.org/comic/manual/loan-manager.html#loan"},
        {"help 53", [](const WebPages& w) { return w.showHelp(53); },
         "https://maker.example.org/comic/manual/Text_import_screen.html"},
        {"help 54 is no page", [](const WebPages& w) { return w.showHelp(54); }, nullptr},
        {"help -1", [](const WebPages& w) { return w.showHelp(-1); }, nullptr},
        {"topic 54", [](const WebPages& w) { return w.showHelpManula(54); },
         "https://maker.example.org/comic/manual/mac/topic/sync-2-0"},
        {"topic 39", [](const WebPages& w) { return w.showHelpManula(39); },
         "https://maker.example.org/comic/manual/mac/topic/export-tavcomics.html"},
        {"topic 58", [](const WebPages& w) { return w.showHelpManula(58); },
         "https://maker.example.org/comic/manual/mac/topic/folders"},
        {"topic 59", [](const WebPages& w) { return w.showHelpManula(59); }, nullptr},
        {"home page",
         [](const WebPages& w) { return w.goWebsite(WebPages::Version::fromText(u"3.1.207"_s)); },
         "https://maker.example.org/?from=3_1_207"},
        {"support", [](const WebPages& w) { return w.goCustomerSupport(); },
         "https://maker.example.org/comic/support.php"},
        {"cloud site", [](const WebPages& w) { return w.openTAVCloudSite(); },
         "https://cloud.example.org/"},
        {"cloud site without an account", [](const WebPages& w) { return w.openNimboraSite({}); },
         "https://cloud.example.org/"},
        {"collection page", [](const WebPages& w) { return w.openNimboraSite(u"reader"_s); },
         "https://my.cloud.example.org/users/reader/comics"},
        {"a user name is one path segment",
         [](const WebPages& w) { return w.openMyNimboraSite(u"a/b c?"_s); },
         "https://my.cloud.example.org/users/a%2Fb%20c%3F/comics"},
        {"report",
         [](const WebPages& w) {
             // The separators & and = stay as they are, but the # must become %23, or the rest of
             // the title would be cut off as a fragment. Ä is sent as its UTF-8 bytes, %C3%84.
             return w.reportToOstrelWithQueryString(u"id=12&title=Batman #1 Ä"_s, false);
         },
         "http://db.example.org/base/comics/report?id=12&title=Batman%20%231%20%C3%84"},
        {"report of a missing item goes to the same page",
         [](const WebPages& w) { return w.reportToOstrelWithQueryString(u"id=12"_s, true); },
         "http://db.example.org/base/comics/report?id=12"},
    };
}

} // namespace

// The return value and the opener must agree: true with exactly one address, or false with none.
TEST(WebPages, CommandsOpenTheirAddressesOnTheSetSites)
{
    const auto defaults = sitesSet();
    for (const PageCase& c : pageCases()) {
        // A new opener for each case keeps the count at one, whatever the cases before it opened.
        test::RecordingUrlOpener opener;
        const WebPages pages(*defaults, opener);
        EXPECT_EQ(c.command(pages), c.address != nullptr) << c.name;
        if (c.address) {
            ASSERT_EQ(opener.opened().size(), 1) << c.name;
            // Compared fully encoded, because a more readable form of the URL could hide a missing
            // or doubled escape.
            EXPECT_EQ(opener.opened().first().toString(QUrl::FullyEncoded).toStdString(), c.address)
                << c.name;
        } else {
            EXPECT_TRUE(opener.opened().isEmpty()) << c.name;
        }
    }
}

// Covers a null setting, blanks, two schemes that are not for web pages, and a host name without a
// scheme. None of them may reach the opener.
TEST(WebPages, NothingOpensWithoutAWebAddressInTheSetting)
{
    for (const QString& site : {QString(), u"  "_s, u"file:///etc/passwd"_s,
                                u"javascript:alert(1)"_s, u"maker.example.org"_s}) {
        // The braces matter: with round brackets C++ would read this line as the declaration of a
        // function.
        UserDefaults defaults{QString()};
        // All four sites get the same unusable value, so no command can succeed by way of another
        // site.
        for (const char* key : {WebSiteKeys::kMakerSite, WebSiteKeys::kReportSite,
                                WebSiteKeys::kCloudSite, WebSiteKeys::kCloudCollectionSite})
            defaults.setValue(QLatin1String(key), site);
        test::RecordingUrlOpener opener;
        const WebPages pages(defaults, opener);
        for (const PageCase& c : pageCases())
            EXPECT_FALSE(c.command(pages)) << c.name << " with " << site.toStdString();
        // Checked after all cases, so it also catches a command that returned false but opened
        // something anyway.
        EXPECT_TRUE(opener.opened().isEmpty()) << site.toStdString();
    }
}

// Looks at the raw tables, below WebPages. Row 39 still holds the placeholder <collectibles>,
// which the address opened by WebPages shows as "comics".
TEST(HelpPages, TablesHoldTheirRowsAndNothingElse)
{
    struct Case {
        int id;
        const char* page;  // nullptr: no page
        const char* topic; // nullptr: no topic
    };
    // The ids lie on both sides of each table's end: pages stop after 53 and topics after 58.
    const Case cases[] = {
        {-1, nullptr, nullptr},
        {0, "index.html", "index.html"},
        {39, "export-tav<collectibles>.html", "export-tav<collectibles>.html"},
        {53, "Text_import_screen.html", "Text_import_screen.html"},
        {54, nullptr, "sync-2-0"},
        {55, nullptr, "errors-in-sync-report"},
        {58, nullptr, "folders"},
        {59, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto page = HelpPages::onlineHelpPageWithID(c.id);
        const auto topic = HelpPages::onlineHelpPageWithManulaID(c.id);
        EXPECT_EQ(page.has_value(), c.page != nullptr) << c.id;
        EXPECT_EQ(topic.has_value(), c.topic != nullptr) << c.id;
        // EXPECT does not stop the test, so an unexpected missing page would otherwise be
        // dereferenced here.
        if (page && c.page) {
            EXPECT_EQ(page->toStdString(), c.page) << c.id;
        }
        if (topic && c.topic) {
            EXPECT_EQ(topic->toStdString(), c.topic) << c.id;
        }
    }
    // Ids 0 to 53 must be without gaps, so 54 pages are counted, and in that range both tables
    // must give the same text.
    int pages = 0;
    for (int id = 0; id < 54; ++id) {
        pages += HelpPages::onlineHelpPageWithID(id).has_value();
        EXPECT_EQ(HelpPages::onlineHelpPageWithID(id), HelpPages::onlineHelpPageWithManulaID(id));
    }
    EXPECT_EQ(pages, 54);
}

// "4.2" has no third part and reads as 4, 2, 0; an empty text gives a major of 0 instead of
// failing.
TEST(WebPages, VersionTextsReadMissingPartsAsZero)
{
    const auto version = WebPages::Version::fromText(u"4.2"_s);
    EXPECT_EQ(version.major, 4);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(version.build, 0);
    EXPECT_EQ(WebPages::Version::fromText(QString()).major, 0);
}
