/*
 * Turns menu commands into web addresses and passes them to the URL opener. A command builds only
 * the path or query; open() reads the site's base address from the settings, joins the two through
 * addressOnSite and refuses an unusable result. The manual commands first look their page up by
 * id. Settings are read at each command, so a changed site applies from the next one.
 */
#include "document/WebPages.h"

#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"
#include "foundation/UrlOpener.h"

#include <QStringList>

namespace cv::document
{

WebPages::Version WebPages::Version::fromText(const QString& dotted)
{
    // "2.5" gives 2, 5, 0 and "3.1b.7" gives 3, 0, 7, because toInt answers 0 for text it cannot
    // convert. Parts after the third are ignored.
    const QStringList parts = dotted.split(QLatin1Char('.'));
    const auto part = [&parts](qsizetype index) {
        return index < parts.size() ? parts.at(index).toInt() : 0;
    };
    return {part(0), part(1), part(2)};
}

WebPages::WebPages(const UserDefaults& defaults, UrlOpener& opener, HelpPages::ManualNames names,
                   QString applicationName)
    : m_defaults(defaults)
    , m_opener(opener)
    , m_names(std::move(names))
    , m_applicationName(std::move(applicationName))
{
}

QUrl WebPages::addressOnSite(const QString& base, const QString& path)
{
    QString site = base.trimmed();
    const QUrl siteUrl(site, QUrl::StrictMode);
    const QString scheme = siteUrl.scheme().toLower();
    // A bare "example.com" is refused here, since without a scheme it parses as a path and has no
    // host.
    if (site.isEmpty() || !siteUrl.isValid() || siteUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    // The path is taken as already percent-encoded, so callers escape free text themselves. Strict
    // parsing makes a malformed result invalid, which open() checks for.
    return QUrl::fromEncoded((site + QLatin1Char('/') + path).toUtf8(), QUrl::StrictMode);
}

QString WebPages::site(const char* key) const
{
    return m_defaults.stringValue(QString::fromLatin1(key));
}

bool WebPages::open(const char* siteKey, const QString& path, const char* what) const
{
    const QUrl address = addressOnSite(site(siteKey), path);
    if (address.isEmpty() || !address.isValid()) {
        CV_DEBUG(QStringLiteral("No %1 opened: the setting %2 holds no web address")
                     .arg(QLatin1String(what), QLatin1String(siteKey)));
        return false;
    }
    CV_DEBUG(QStringLiteral("Opening %1: %2").arg(QLatin1String(what), address.toString()));
    return m_opener.openUrl(address);
}

bool WebPages::showHelp(int tag) const
{
    const QString path = HelpPages::manualPagePath(tag, m_names);
    // An unknown id has to stop here: open() accepts an empty path and would show the site's front
    // page instead.
    if (path.isEmpty()) {
        CV_DEBUG(QStringLiteral("No manual page with the id %1").arg(tag));
        return false;
    }
    return open(WebSiteKeys::kMakerSite, path, "manual page");
}

bool WebPages::showHelpManula(int tag) const
{
    const QString path = HelpPages::manualTopicPath(tag, m_names);
    if (path.isEmpty()) {
        CV_DEBUG(QStringLiteral("No manual topic with the id %1").arg(tag));
        return false;
    }
    return open(WebSiteKeys::kMakerSite, path, "manual topic");
}

bool WebPages::goWebsite(const Version& version) const
{
    return open(
        WebSiteKeys::kMakerSite,
        QStringLiteral("?from=%1_%2_%3").arg(version.major).arg(version.minor).arg(version.build),
        "home page");
}

bool WebPages::goCustomerSupport() const
{
    return open(WebSiteKeys::kMakerSite,
                QStringLiteral("%1/support.php").arg(m_applicationName.toLower()), "support page");
}

bool WebPages::openTAVCloudSite() const
{
    return open(WebSiteKeys::kCloudSite, QString(), "cloud site");
}

bool WebPages::openMyNimboraSite(const QString& userName) const
{
    // The name becomes one path segment whatever it holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(userName));
    // A slash in the name is escaped as well, so "a/b" becomes "a%2Fb" and cannot add a path
    // level.
    return open(WebSiteKeys::kCloudCollectionSite,
                QStringLiteral("%1/%2").arg(segment, m_names.collectiblesName.toLower()),
                "collection page");
}

bool WebPages::openNimboraSite(const QString& accountName) const
{
    // The check also keeps an empty name away from openMyNimboraSite, where the path would begin
    // with a slash.
    return accountName.isEmpty() ? openTAVCloudSite() : openMyNimboraSite(accountName);
}

bool WebPages::reportToOstrelWithQueryString(const QString& query, bool isMissing) const
{
    Q_UNUSED(isMissing)
    // The query keeps its own separators; "#" is escaped too, so that nothing of it is cut off
    // as a fragment.
    const QString escaped =
        QString::fromLatin1(QUrl::toPercentEncoding(query, QByteArrayLiteral("!$&'()*+,;=:@/?")));
    // The query must arrive unescaped, because "%" is itself encoded: "a%20b" would become
    // "a%2520b".
    return open(WebSiteKeys::kReportSite,
                QStringLiteral("%1/report?%2").arg(m_names.collectiblesName.toLower(), escaped),
                "report page");
}

} // namespace cv::document
