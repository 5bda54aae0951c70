#pragma once

#include <QByteArray>
#include <QString>

class QFont;
class QWidget;

namespace cv
{

class DetailsLinkHandler;

// The details pane's page view. The product shows pages in a web engine; tests and builds
// without one use a text browser. Either way, every link goes through the link policy and its
// handler, and the view itself never opens anything.
class DetailsView
{
public:
    virtual ~DetailsView() = default;

    virtual QWidget* widget() = 0;

    // Shows a rendered page (UTF-8 HTML); relative addresses such as the style sheet resolve in
    // `baseFolder`, the template's folder.
    virtual void showPage(const QByteArray& html, const QString& baseFolder) = 0;

    // The font the page's text takes where the page names none, in whole points.
    virtual void setPageFont(const QFont& font);

    // Not owned; none means clicks do nothing.
    void setLinkHandler(DetailsLinkHandler* handler) { m_handler = handler; }
    DetailsLinkHandler* linkHandler() const { return m_handler; }

private:
    DetailsLinkHandler* m_handler = nullptr;
};

} // namespace cv
