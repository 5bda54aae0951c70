#pragma once

#include "folders/widgets/DetailsView.h"

#include <QTextBrowser>

namespace cv
{

// The details pane as a text browser: renders the subset of HTML and CSS that Qt's rich text
// knows, loads only local files, and hands every click on a link or image to the link policy.
class TextBrowserDetailsView : public QTextBrowser, public DetailsView
{
    Q_OBJECT

public:
    explicit TextBrowserDetailsView(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void showPage(const QByteArray& html, const QString& baseFolder) override;

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The address of the image under `position`, resolved against the page; empty when none.
    QUrl imageAt(const QPoint& position) const;
};

} // namespace cv
