/*
 * Builds the account dialog by hand and connects its four buttons to storing the login, testing
 * the connection and opening web pages. The edit fields are filled from the account manager once,
 * at construction, and flow back to it only through commit(). The connection test and the account
 * page do not read the fields, so text not yet committed has no effect on them. Problems with
 * storing are shown both in the message area and as an alert.
 */
#include "sync/widgets/CBMyTavAccountWindowController.h"

#include "foundation/Alerts.h"
#include "foundation/UrlOpener.h"
#include "sync/CBAccountManager.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cv::sync
{

using namespace Qt::StringLiterals;

// Services holds references to the account, alerts and URL opener, so these must outlive the
// window.
CBMyTavAccountWindowController::CBMyTavAccountWindowController(Services services, QWidget* parent)
    : CBWindowController(parent)
    , m_services(std::move(services))
{
    setObjectName(u"MyTavAccount"_s);
    setWindowTitle(tr("My TAV Account"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // What the keyring gave: a name whose password is gone loads nothing, and both fields start
    // empty.
    m_userName = new QLineEdit(m_services.account.tavuserName(), this);
    m_userName->setObjectName(u"userName"_s);
    m_password = new QLineEdit(m_services.account.tavpassword(), this);
    m_password->setObjectName(u"password"_s);
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("User name:"), m_userName);
    form->addRow(tr("Password:"), m_password);
    layout->addLayout(form);

    auto* tools = new QHBoxLayout;
    m_test = new QPushButton(tr("Test Connection"), this);
    m_test->setObjectName(u"testConnection"_s);
    m_openMyTAV = new QPushButton(tr("Open My TAV Account"), this);
    m_openMyTAV->setObjectName(u"openMyTAV"_s);
    tools->addWidget(m_test);
    tools->addWidget(m_openMyTAV);
    tools->addStretch(1);
    layout->addLayout(tools);

    m_message = new QTextBrowser(this);
    m_message->setObjectName(u"textView"_s);
    m_message->setMinimumSize(380, 80);
    layout->addWidget(m_message, 1);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(u"cancelButton"_s);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(u"okButton"_s);
    m_ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    connect(m_test, &QPushButton::clicked, this, &CBMyTavAccountWindowController::testConnection);
    connect(m_openMyTAV, &QPushButton::clicked, this, &CBMyTavAccountWindowController::openMyTAV);
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kCancelled); });
    // The window closes only when commit() succeeds; after a refusal it stays open with the typed
    // text still in the fields.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (commit())
            done(kCommitted);
    });
}

void CBMyTavAccountWindowController::setOutputMessage(const QString& html)
{
    // The text is inserted as markup, so plain text has to be escaped by the caller, as commit()
    // does: "a < b" must arrive as "a &lt; b".
    m_message->setHtml(u"<font face=\"Helvetica\" size=\"3\">%1</font>"_s.arg(html));
}

bool CBMyTavAccountWindowController::commit()
{
    // Runs before the fields are read. Both setters must then come before saveLogin(), which takes
    // no arguments and so works from what the account holds.
    commitEdits();
    m_services.account.setTavuserName(m_userName->text());
    m_services.account.setTavpassword(m_password->text());
    const QString problem = m_services.account.saveLogin();
    if (problem.isEmpty())
        return true;
    setOutputMessage(problem.toHtmlEscaped());
    m_services.alerts.ask({AlertStyle::Warning,
                           tr("My TAV Account"),
                           tr("The account could not be stored"),
                           problem,
                           {tr("OK")},
                           0,
                           0});
    return false;
}

void CBMyTavAccountWindowController::testConnection()
{
    // With no test function set the result is empty, which counts as a failed connection below.
    const QString result =
        m_services.testConnectionResult ? m_services.testConnectionResult() : QString();
    // The comparison is with the exact text, so translating or rewording the result would turn a
    // success into the warning.
    if (result == u"Connection OK"_s) {
        m_services.alerts.ask({AlertStyle::Information,
                               u"Test Connection"_s,
                               u"Test Connection"_s,
                               result,
                               {u"OK"_s},
                               0,
                               0});
        return;
    }
    const int answer = m_services.alerts.ask(
        {AlertStyle::Warning,
         u"Internet Connection Error"_s,
         u"Internet Connection Error"_s,
         u"Can't connect to the internet. Maybe a firewall is blocking this program's access?"_s,
         {u"Check our trouble shooting guide here"_s, u"OK"_s},
         0,
         1});
    // The answer is matched to the order of the button list: 0 is the guide, the first one.
    // Reordering the buttons means changing this test.
    if (answer != 0)
        return;
    // Asked for at the moment of the click, so a changed setting counts at once. An empty site
    // opens nothing.
    const QString site = m_services.helpSite ? m_services.helpSite() : QString();
    if (!site.isEmpty())
        m_services.urlOpener.openUrl(
            QUrl(site + u"/comic/manual/mac/tarnel/en/topic/connection-problems"_s));
}

void CBMyTavAccountWindowController::openMyTAV()
{
    // Uses the name the account holds, not the one in the edit field.
    const QString address = CBAccountManager::accountPageAddress(
        m_services.accountSite ? m_services.accountSite() : QString(),
        m_services.account.tavuserName());
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // repair it; an invalid one is not opened.
    const QUrl url(address, QUrl::StrictMode);
    if (!address.isEmpty() && url.isValid())
        m_services.urlOpener.openUrl(url);
}

} // namespace cv::sync

#include "moc_CBMyTavAccountWindowController.cpp"
