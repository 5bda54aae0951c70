#include "folders/widgets/webengine/WebEngineDetailsView.h"

#include "folders/DetailsLinkHandler.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace cv
{

namespace
{

NavigationType navigationTypeOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return NavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return NavigationType::Reload;
    case QWebEnginePage::NavigationTypeTyped:
    case QWebEnginePage::NavigationTypeRedirect:
    case QWebEnginePage::NavigationTypeOther:
        break;
    }
    return NavigationType::Other;
}

// Asks the view's link handler about every navigation; only the program's own loads of the
// page go ahead. Links in subframes are decided the same way.
class PolicyPage : public QWebEnginePage
{
public:
    // A page made for a link that asks for a new window only carries that link's address.
    PolicyPage(DetailsView& view, QObject* parent, bool forNewWindow = false)
        : QWebEnginePage(parent)
        , m_view(view)
        , m_forNewWindow(forNewWindow)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override
    {
        cv::NavigationType ours = navigationTypeOf(type);
        if (m_forNewWindow) {
            ours = cv::NavigationType::LinkClicked;
            deleteLater();
        }
        if (ours == cv::NavigationType::Other)
            return true;
        DetailsLinkHandler* handler = m_view.linkHandler();
        if (handler == nullptr)
            return false;
        const LinkDecision decision = decideNavigation(ours, url, {}, handler->linkContext());
        switch (decision.action) {
        case LinkDecision::Action::Load:
        case LinkDecision::Action::Refuse:
        case LinkDecision::Action::Ignore:
            break;
        default:
            handler->performLinkAction(decision);
        }
        return false;
    }

    // Links that ask for a new window are decided like any other click; no window opens.
    QWebEnginePage* createWindow(WebWindowType) override
    {
        return new PolicyPage(m_view, this, true);
    }

private:
    DetailsView& m_view;
    const bool m_forNewWindow;
};

} // namespace

WebEngineDetailsView::WebEngineDetailsView(QWidget* parent)
    : QWebEngineView(parent)
{
    auto* page = new PolicyPage(*this, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void WebEngineDetailsView::showPage(const QByteArray& html, const QString& baseFolder)
{
    // setContent has no size limit, unlike setHtml.
    page()->setContent(html, QStringLiteral("text/html;charset=UTF-8"),
                       QUrl::fromLocalFile(baseFolder + u'/'));
}

void WebEngineDetailsView::setPageFont(const QFont& font)
{
    DetailsView::setPageFont(font);
    // The web view sizes its text by its own setting, not by the widget's font.
    page()->settings()->setFontSize(QWebEngineSettings::DefaultFontSize, font.pointSize());
}

} // namespace cv

#include "moc_WebEngineDetailsView.cpp"
