#pragma once

#include "document/OlderPreferences.h"
#include "document/widgets/PrefWindowServices.h"

#include <QDialog>

#include <functional>

class QActionGroup;
class QLineEdit;
class QStackedWidget;
class QTextBrowser;

namespace cv
{
class SecretStore;
}

namespace cv::document
{

class ConnectionTester;

// The older preferences window: fixed pages chosen from a toolbar, with the online account, a
// connection test and a message view on its search page. No command of the application opens
// it; the generated window replaced it.
class CBPreferencesController : public QDialog
{
    Q_OBJECT
public:
    // Shows a connection report and answers the index of the button pressed (0 the first).
    using ReportPresenter =
        std::function<int(QWidget* parent, const OlderPreferences::ConnectionReport& report)>;

    struct Sites {
        // The online account site and the maker's web site; a button without its site is off.
        QString accountSite;
        QString makerSite;
    };

    CBPreferencesController(PrefWindowServices services, const SecretStore& secrets,
                            ConnectionTester* tester, Sites sites, QWidget* parent = nullptr);
    ~CBPreferencesController() override;

    // Shows the page of a toolbar position (from 1); an unknown position shows the general page.
    void changeView(int toolbarIndex);
    int selectedToolbarIndex() const { return m_selectedIndex; }
    OlderPreferences::Page currentPage() const { return m_page; }
    QWidget* currentPageWidget() const;

    void setOutputMessage(const QString& message);
    QString textViewString() const;
    void testConnection();
    void openMyTAV();

    QString userName() const { return m_account.userName; }

    // Replaces the message boxes that show connection reports (tests script the answer).
    void setReportPresenter(ReportPresenter presenter) { m_presentReport = std::move(presenter); }

signals:
    void releasePreferences();

private:
    void buildPages();
    QWidget* recordsPage(const QString& pageId);
    QWidget* searchPage();
    static int presentWithMessageBox(QWidget* parent,
                                     const OlderPreferences::ConnectionReport& report);

    PrefWindowServices m_services;
    ConnectionTester* m_tester;
    Sites m_sites;
    OlderPreferences::Account m_account;
    ReportPresenter m_presentReport;
    QActionGroup* m_toolbarGroup;
    QStackedWidget* m_pages;
    QTextBrowser* m_textView = nullptr;
    OlderPreferences::Page m_page = OlderPreferences::Page::General;
    int m_selectedIndex = 1;
};

} // namespace cv::document
