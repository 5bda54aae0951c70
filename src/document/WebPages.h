#pragma once

#include "document/HelpPages.h"

#include <QString>
#include <QUrl>

namespace cv
{
class UrlOpener;
}

namespace cv::document
{

class UserDefaults;

// Settings that hold the base addresses ("https://host[/prefix]") of the web sites the help and
// web commands open. They are empty until the user sets them; a command then opens nothing.
namespace WebSiteKeys
{
// The maker's site: manual, home and support pages. The online client reads the same setting.
inline constexpr char kMakerSite[] = "kPreferencesMakerSite";
// The online comic database's web site, where issue reports go; the online client's web host.
inline constexpr char kReportSite[] = "kPreferencesOnlineWebHost";
// The cloud service's site, and the site of the users' online collection pages.
inline constexpr char kCloudSite[] = "kPreferencesCloudSite";
inline constexpr char kCloudCollectionSite[] = "kPreferencesCloudCollectionSite";
} // namespace WebSiteKeys

// The help and web-page commands of the main menu. Each forms its address from a site setting and
// hands it to the browser; each answers whether an address was handed over, and writes a debug
// line when its site is not set (or is not an http or https address) or the id is unknown.
class WebPages
{
public:
    // The major, minor and build numbers of the running application.
    struct Version {
        int major = 0;
        int minor = 0;
        int build = 0;
        // "major.minor.build"; missing or non-numeric parts count as 0.
        static Version fromText(const QString& dotted);
    };

    WebPages(const UserDefaults& defaults, UrlOpener& opener, HelpPages::ManualNames names = {},
             QString applicationName = QStringLiteral("Comic"));

    bool showHelp(int tag) const;
    bool showHelpManula(int tag) const;
    bool goWebsite(const Version& version) const;
    bool goCustomerSupport() const;
    bool openTAVCloudSite() const;
    bool openMyNimboraSite(const QString& userName) const;
    // The user's collection page when an account is known, else the cloud service's site.
    bool openNimboraSite(const QString& accountName) const;
    // The online database's issue-report page with `query` escaped; the flag does not change it.
    bool reportToOstrelWithQueryString(const QString& query, bool isMissing) const;

    // The base address the setting `siteKey` holds; empty when it is not set or not usable.
    QUrl siteAddress(const char* siteKey) const { return addressOnSite(site(siteKey), QString()); }

    // `path` (without a leading "/", may hold a query) on the site `base`; an empty address when
    // `base` is empty or not an http or https address with a host.
    static QUrl addressOnSite(const QString& base, const QString& path);

private:
    bool open(const char* siteKey, const QString& path, const char* what) const;
    QString site(const char* key) const;

    const UserDefaults& m_defaults;
    UrlOpener& m_opener;
    const HelpPages::ManualNames m_names;
    const QString m_applicationName;
};

} // namespace cv::document
