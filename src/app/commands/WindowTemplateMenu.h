#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;

namespace cv
{
class CBTemplateManager;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// Fills `menu` with the details templates: one submenu per view template, one item per variant,
// the chosen one ticked. Choosing a variant makes it the details template, stores its template's
// and its own name as the user's choice and runs `chosen` (the details page is drawn again). The
// registry and the defaults must outlive the menu.
void fillTemplateMenu(QMenu* menu, CBTemplateManager& templates, document::UserDefaults& defaults,
                      std::function<void()> chosen);

// The View menu's "Details Template" submenu, filled afresh each time it opens so that its ticks
// follow a choice made elsewhere (the details pane's own menu). The window keeps it as a
// document part.
class WindowTemplateMenu final : public QObject
{
    Q_OBJECT
public:
    WindowTemplateMenu(QMenu* viewMenu, CBTemplateManager& templates,
                       document::UserDefaults& defaults, std::function<void()> chosen);
    ~WindowTemplateMenu() override;

    QMenu* menu() const;

private:
    QPointer<QMenu> m_menu;
};

} // namespace cv::app
