#pragma once

#include "online/widgets/OnlineImageBrowser.h"

namespace cv
{

class PreviewLinkHandler;

// The preview pane of an add-window tab. Its covers are addresses on the online database's
// image host, which the details pane's own link policy never follows; here every click on a link
// or an image goes to the preview's handler with the clicked image's address as it stands.
class PreviewView : public OnlineImageBrowser
{
    Q_OBJECT

public:
    explicit PreviewView(QWidget* parent = nullptr);

    // Not owned; must outlive the view. None makes clicks do nothing.
    void setPreviewHandler(PreviewLinkHandler* handler) { m_handler = handler; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PreviewLinkHandler* m_handler = nullptr;
};

} // namespace cv
