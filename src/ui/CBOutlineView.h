#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeView>

namespace cv
{

class ProgressSpinner;

// The outline in which the online search windows list their results. It owns one spinning
// indicator that the row being loaded borrows (see RetryDelegate), lets only one retry of a
// failed row run at a time, and shows the items of its "Favorites" context menu only while the
// window enables them.
class CBOutlineView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr char kFavoritesMenuTitle[] = "Favorites";

    explicit CBOutlineView(QWidget* parent = nullptr);
    ~CBOutlineView() override;

    // Moves the one indicator to `frame` (viewport coordinates) and spins it; made on first use.
    void showProgressIndicatorAtFrame(const QRect& frame);
    // Stops the indicator, which hides it.
    void hideProgressIndicator();
    // Nullptr until the indicator was first shown.
    const ProgressSpinner* progressIndicator() const { return m_spinner; }

    // Asks for the row's request to be sent again, unless a retry is already running: the
    // first call sets isSearching() and emits retryRequested(); later calls do nothing until
    // the search window clears the flag when its search ends.
    void retrySearch(const QModelIndex& index);
    bool isSearching() const { return m_isSearching; }
    void setIsSearching(bool searching) { m_isSearching = searching; }

    bool isFirstResponder() const { return hasFocus(); }

    // Whether the items of the "Favorites" context menu are shown when it opens.
    bool menuEnabled() const { return m_menuEnabled; }
    void setMenuEnabled(bool enabled) { m_menuEnabled = enabled; }

    // The context menu; not owned. A menu titled "Favorites" has its items shown or hidden by
    // menuEnabled() each time it opens; any other menu is shown as it is.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return m_menu; }

signals:
    void retryRequested(const QModelIndex& index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void prepareMenu(QMenu& menu) const;

    ProgressSpinner* m_spinner = nullptr; // child of the viewport
    QPointer<QMenu> m_menu;
    bool m_isSearching = false;
    bool m_menuEnabled = false;
};

} // namespace cv
