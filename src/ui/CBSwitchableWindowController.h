#pragma once

#include "ui/CBWindowController.h"

class QAction;
class QToolBar;
class QVBoxLayout;

namespace cv
{

// A window whose content pane is switched by toolbar buttons. Each button is an action tagged
// with its pane's number (addToolbarItem); the window takes the label of the button shown as its
// title. Subclasses override changeView(): call the base, then show the pane of
// selectedToolbarItemIndex() with animateViewSwitchWithNewView().
class CBSwitchableWindowController : public CBWindowController
{
    Q_OBJECT
public:
    explicit CBSwitchableWindowController(QWidget* parent = nullptr);

    // Adds a toolbar button for pane `tag` with `label` as its text and the window's title.
    QAction* addToolbarItem(int tag, const QString& label);

    QToolBar* mainToolbar() const { return m_toolbar; }
    QWidget* contentBox() const { return m_contentBox; }
    // The pane shown now; nullptr before the first switch.
    QWidget* currentView() const { return m_currentView; }

    // The tag of the button whose pane is shown; 1 at creation, 0 for none.
    int selectedToolbarItemIndex() const { return m_selectedIndex; }
    void setSelectedToolbarItemIndex(int index) { m_selectedIndex = index; }

    bool shouldAnimate() const { return m_shouldAnimate; }

    // Opens on the pane of selectedToolbarItemIndex(), or on none when no button has that tag.
    bool prepareItemForBeginEdit() override;

    // Selects `item`'s pane number (0 for nullptr) and takes the button's label as title.
    virtual void changeView(QAction* item);

    // Puts `view` in the content box, growing or shrinking the window by the difference in size
    // (never below its minimum size) so that it keeps its horizontal centre and its top edge.
    void animateViewSwitchWithNewView(QWidget* view);

private:
    QAction* itemWithTag(int tag) const;

    QToolBar* m_toolbar;
    QWidget* m_contentBox;
    QVBoxLayout* m_contentLayout;
    QWidget* m_currentView = nullptr;
    int m_selectedIndex = 1;
    bool m_shouldAnimate = false;
};

} // namespace cv
