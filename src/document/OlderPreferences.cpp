/*
 * Supplies the preferences window with its page lookup, account data, web addresses and message
 * texts. The functions keep no state: settings and secrets come from the stores passed in, and
 * product names from ProductNames. The two toolbar lookups read the same table in opposite
 * directions, so a page added there is known to both.
 */
#include "document/OlderPreferences.h"

#include "document/ConnectionTester.h"
#include "document/UserDefaults.h"
#include "foundation/ProductNames.h"
#include "foundation/SecretStore.h"

#include <QUrl>

#include <array>

namespace cv::document::OlderPreferences
{

using namespace Qt::StringLiterals;

namespace
{

struct ToolbarEntry {
    int index;
    Page page;
};

// Position 7 of the toolbar shows no page of its own.
constexpr std::array kToolbar{
    ToolbarEntry{1, Page::General},        ToolbarEntry{2, Page::SortTitle},
    ToolbarEntry{3, Page::Capitalization}, ToolbarEntry{4, Page::Backup},
    ToolbarEntry{5, Page::Images},         ToolbarEntry{6, Page::Update},
    ToolbarEntry{8, Page::Search},         ToolbarEntry{9, Page::Loans},
};

} // namespace

// The returned index is the one to select, which may differ from the one asked for: 8 gives Search
// with 8, but 7 is not in the table and gives General with 1.
PageChoice pageForToolbarIndex(int index)
{
    for (const ToolbarEntry& entry : kToolbar) {
        if (entry.index == index)
            return {entry.page, index};
    }
    return {Page::General, 1};
}

int toolbarIndexOf(Page page)
{
    for (const ToolbarEntry& entry : kToolbar) {
        if (entry.page == page)
            return entry.index;
    }
    // The fallback is the position of General, matching the fallback of pageForToolbarIndex().
    return 1;
}

QString outputMessageHtml(const QString& message)
{
    return u"<font face=\"Helvetica Neue\" size=\"4\">%1</font>"_s.arg(message);
}

QString accountService()
{
    // Secrets are looked up under this name, so changing the long name or the wording would leave
    // passwords already stored under the old one unfound.
    return u"%1 Nimbora Sync"_s.arg(ProductNames::applicationLongName());
}

Account loadAccount(const UserDefaults& defaults, const SecretStore& secrets)
{
    const QString userName = defaults.stringValue(u"NimboraUserName"_s);
    // Without a user name the secret store is not asked at all. A name whose secret is missing
    // still comes back, with an empty password.
    if (userName.isEmpty())
        return {};
    return {userName, secrets.readSecret(accountService(), userName).value_or(QString())};
}

// The name "a&b" ends up as identity=a%26b. Both parts are filled in by one arg() call, because in
// chained calls a percent code in the inserted text could be taken for a place marker.
QString accountPageAddress(const QString& siteAddress, const QString& userName)
{
    if (userName.isEmpty())
        return siteAddress;
    // The name goes into the query escaped, so that a name with "&" or "#" stays one value.
    return u"%1?identity=%2"_s.arg(siteAddress,
                                   QString::fromUtf8(QUrl::toPercentEncoding(userName)));
}

ConnectionReport connectionReport(const QString& testResult)
{
    // Only the exact OK text counts as success and is shown as it is. Any other result gives the
    // fixed error text, with the guide as button 0 and OK as button 1.
    if (testResult == QLatin1String(ConnectionTester::kConnectionOK))
        return {true, u"Test Connection"_s, testResult, {u"OK"_s}};
    return {false,
            u"Internet Connection Error"_s,
            u"Can't connect to the internet. Maybe a firewall is blocking this program's access?"_s,
            {u"Check our trouble shooting guide here"_s, u"OK"_s}};
}

QString troubleShootingAddress(const QString& makerSite)
{
    // Without a site there is no address, rather than one that starts with a bare slash.
    if (makerSite.isEmpty())
        return {};
    QString site = makerSite;
    // All trailing slashes go, since the pattern below adds its own; a site ending in "//" still
    // gives a single slash before the product name.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return u"%1/%2/manual/mac/topic/connection-problems"_s.arg(
        site, ProductNames::applicationName().toLower());
}

} // namespace cv::document::OlderPreferences
