#pragma once

#include "mainwindow/widgets/CellIcons.h"
#include "mainwindow/widgets/covers/CoverListView.h"

namespace cv
{

class CardDelegate;

// The shelf: one card per item (CardDelegate) over a light-blue backdrop. A double click asks
// for the selected items to be edited; a right click selects the card under the pointer and
// asks for the shelf's menu.
class ShelfView : public CoverListView
{
    Q_OBJECT

public:
    explicit ShelfView(mainwindow::IconLookup lookup, QWidget* parent = nullptr);
    ~ShelfView() override;

    CardDelegate* cardDelegate() const { return m_delegate; }

signals:
    void editRequested();
    void menuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Selects the card at `at` (viewport coordinates) for the menu about to open.
    void selectForMenu(const QPoint& at);
    CardDelegate* m_delegate;
};

} // namespace cv
