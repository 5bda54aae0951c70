#pragma once

#include <QModelIndex>
#include <QStringList>

#include <functional>

namespace cv::mainwindow
{

class ItemListModel;

// The folder rows the user opened in the item list of the two-panel layouts, by title, so that
// choosing another folder and coming back opens them again. It lives as long as the list and is
// never stored. Rows the memory opens itself are not recorded again.
class ListExpansionMemory
{
public:
    using Expand = std::function<void(const QModelIndex&)>;

    // The view's reports; rows that are not folders are ignored.
    void rowExpanded(const ItemListModel& model, const QModelIndex& index);
    void rowCollapsed(const ItemListModel& model, const QModelIndex& index);

    void addExpandedFolder(const QString& title);
    void removeExpandedFolder(const QString& title);
    const QStringList& expandedFolders() const { return m_titles; }

    // After a folder choice, when the list shows folders: opens every folder row whose title is
    // remembered, at any depth.
    void expandCurrentFolders(const ItemListModel& model, const Expand& expand);

private:
    void expandIfNecessary(const ItemListModel& model, const QModelIndex& node,
                           const Expand& expand) const;

    QStringList m_titles;
    bool m_locked = false;
};

} // namespace cv::mainwindow
