#pragma once

#include <QString>
#include <QStringList>

namespace cv
{
class SecretStore;
}

namespace cv::document
{

class UserDefaults;

// The rules of the older preferences window, whose pages are fixed views chosen from a toolbar.
// Nothing in the application opens that window; it is kept so that its pages can be reached
// from code.
namespace OlderPreferences
{

enum class Page { General, SortTitle, Capitalization, Backup, Images, Update, Search, Loans };

struct PageChoice {
    Page page = Page::General;
    int toolbarIndex = 1;
};

// The page of a toolbar position (counted from 1); an unknown position shows the general page
// and moves the toolbar's choice back to 1.
PageChoice pageForToolbarIndex(int index);
// The toolbar position of a page.
int toolbarIndexOf(Page page);

// The message view's text, as rich text.
QString outputMessageHtml(const QString& message);

// The online account as the window shows it. The password is never logged.
struct Account {
    QString userName;
    QString password;
};
// The secret store's service name of the account.
QString accountService();
// The user name stored under "NimboraUserName" and its password from `secrets`; empty fields
// when either is missing.
Account loadAccount(const UserDefaults& defaults, const SecretStore& secrets);
// The account site with the user's identity when there is a user name.
QString accountPageAddress(const QString& siteAddress, const QString& userName);

// What the window says about a connection test.
struct ConnectionReport {
    bool connected = false;
    QString message;
    QString informativeText;
    // The first is the default button; on a failure it opens the trouble-shooting page.
    QStringList buttons;
};
ConnectionReport connectionReport(const QString& testResult);
// The maker's help page on connection problems, on the maker's site.
QString troubleShootingAddress(const QString& makerSite);

} // namespace OlderPreferences

} // namespace cv::document
