#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QHeaderView;

namespace cv::mainwindow
{

class EditInListDelegate;

// Switches the item list in and out of edit mode. Entering remembers the list's order; leaving
// first stores the open editor's text while the mode still counts, then gives the list back the
// order it had, saves the document and reloads the list.
class EditInListMode : public QObject
{
    Q_OBJECT
public:
    struct Services {
        std::function<bool()> save;
        std::function<void()> reload;
        // For a list whose order is not the header's indicator alone: called on entering, it
        // answers what gives that order back on leaving.
        std::function<std::function<void()>()> keepOrder;
    };

    EditInListMode(QAbstractItemView& view, QHeaderView& header, EditInListDelegate& delegate,
                   Services services, QObject* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // The mode button's title.
    static QString buttonTitle(bool on);

signals:
    void modeChanged(bool on);

private:
    QPointer<QAbstractItemView> m_view;
    QPointer<QHeaderView> m_header;
    EditInListDelegate& m_delegate;
    Services m_services;
    bool m_on = false;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::function<void()> m_restoreOrder;
};

} // namespace cv::mainwindow
