#pragma once

#include "mainwindow/RatingClickGate.h"
#include "ui/CBTableView.h"

#include <QTimer>

#include <functional>

namespace cv::mainwindow
{

class ItemListController;

// The item list: rows of one fixed height and no widgets per row, each column painted by the
// delegate of its cell kind. Header clicks sort through the controller; moved and resized
// columns are written back to the column set (resizes once the dragging pauses).
class ItemListView final : public CBTableView
{
    Q_OBJECT
public:
    static constexpr int kResizeSaveDelayMs = 200;

    explicit ItemListView(ItemListController& controller, QWidget* parent = nullptr);

    // What a header click stores as the folder panel's visible rectangle.
    void setVisibleRectSource(std::function<QString()> source)
    {
        m_visibleRect = std::move(source);
    }
    // Whether the folder count column is built.
    void setCountersShown(bool shown) { m_countersShown = shown; }
    // Re-applies delegates and widths after the controller rebuilt its columns.
    void applyColumns();
    RatingClickGate& ratingGate() { return m_gate; }

signals:
    // A click on a row (the click report).
    void rowClicked(int row);

private:
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void saveWidths();
    QStringList visualKeys() const;

    ItemListController& m_controller;
    RatingClickGate m_gate;
    QTimer m_resizeSave;
    std::function<QString()> m_visibleRect;
    bool m_countersShown = false;
    bool m_applying = false;
};

} // namespace cv::mainwindow
