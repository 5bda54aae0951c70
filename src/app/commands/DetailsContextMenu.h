#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QPoint;

namespace cv
{
class CBTemplateManager;
class CBTemplateSubItem;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// The details pane's own context menu, in place of the page view's: "Templates for Details View"
// with a submenu per view template and its variants (the current one ticked), "Refresh
// Template" and "Find Cover Image". Choosing a variant makes it the registry's details variant,
// stores its template and variant names in the user defaults and asks for the page again.
class DetailsContextMenu final : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        // Shows the page again (after another variant was chosen, or for "Refresh Template").
        std::function<void()> refresh;
        // Runs the cover image search for the shown item.
        std::function<void()> findCover;
    };

    // `templates` and `defaults` must outlive the menu.
    DetailsContextMenu(CBTemplateManager& templates, document::UserDefaults& defaults, Hooks hooks,
                       QObject* parent = nullptr);
    ~DetailsContextMenu() override;

    // The menu last opened (rebuilt for every opening); null before the first.
    QMenu* menu() const;
    // Rebuilds the menu for the stored choice and opens it at `globalPos` without waiting.
    void popup(const QPoint& globalPos);
    // Rebuilds the menu without showing it.
    QMenu* rebuild();

    // Makes `variant` the details variant and stores the choice.
    void didSelectTemplate(const CBTemplateSubItem& variant);

signals:
    // Another details variant was chosen: menus that tick the current one follow it.
    void templateChosen();

private:
    CBTemplateManager& m_templates;
    document::UserDefaults& m_defaults;
    Hooks m_hooks;
    QPointer<QMenu> m_menu;
};

} // namespace cv::app
