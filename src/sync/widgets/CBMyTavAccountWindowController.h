#pragma once

#include "ui/CBWindowController.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace cv
{
class Alerts;
class UrlOpener;
} // namespace cv

namespace cv::sync
{

class CBAccountManager;

// The "MyTavAccount" window: the cloud account's user name and password, a connection test and
// the account's web site. OK stores the credentials (a keyring that refuses them is reported and
// the window stays); Cancel stores nothing.
class CBMyTavAccountWindowController : public CBWindowController
{
    Q_OBJECT
public:
    struct Services {
        CBAccountManager& account;
        Alerts& alerts;
        UrlOpener& urlOpener;
        // The connection test's result text: "Connection OK" when the maker's site answers.
        std::function<QString()> testConnectionResult;
        // The account site and the maker's help site as the user's settings hold them now.
        std::function<QString()> accountSite;
        std::function<QString()> helpSite;
    };

    explicit CBMyTavAccountWindowController(Services services, QWidget* parent = nullptr);

    QLineEdit* userNameField() const { return m_userName; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* testConnectionButton() const { return m_test; }
    QPushButton* openMyTAVButton() const { return m_openMyTAV; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTextBrowser* messageArea() const { return m_message; }

    void setOutputMessage(const QString& html);
    void testConnection();
    void openMyTAV();
    // Stores the entered credentials; false (with the reason shown) when the keyring refused.
    bool commit();

private:
    Services m_services;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QTextBrowser* m_message = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_openMyTAV = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace cv::sync
