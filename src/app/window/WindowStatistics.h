#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace cv
{
class CBApplicationDelegate;
class DetailsPane;
class FolderEnvironment;
} // namespace cv

namespace cv::model
{
class ObjectContext;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// The statistics face of a document window's detail area: how the collection, with the
// window's filters, spreads over the values of one field. The counts come from a one-level
// folder tree built for each computation and dropped at its end. The tab's options lock the
// charted field ("kPreferencesLockStatisticsView"), keep the statistics showing when a folder or
// an item is chosen ("kPreferencesAutoSwitchStatisticsView", stored as the inverse of its
// button) and order the values by count or by name (for this run only).
class WindowStatistics final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        model::ObjectContext& context;
        const CBApplicationDelegate& registry;
        // The folder panel's environment, so the charts count what the panel shows.
        FolderEnvironment& environment;
        // The folder keys of the current folder set; empty without grouping.
        std::function<QStringList()> folderStructure;
        // Where the two options are kept.
        document::UserDefaults& defaults;
    };

    // Every reference must outlive the statistics.
    WindowStatistics(Services services, DetailsPane& pane);

    // Charts the field of the folder panel's first level, or the default field without grouping.
    void buildStatistics();
    // Charts the field named by `field` (a display name, metadata key or folder key); a field
    // nothing knows charts the default field.
    void updateStatisticsWithFolderKey(const QString& field);

    // After the folder tree was rebuilt, while the statistics show: charts again, unless the
    // field is locked and a chart exists (the charts then keep their data).
    void rebuildAfterReload();

    bool lockStatisticsView() const { return m_lockStatisticsView; }
    // An unchanged value does nothing; otherwise stored, and the button follows.
    void setLockStatisticsView(bool lock);
    bool autoSwitchStatisticsView() const { return m_autoSwitchStatisticsView; }
    // An unchanged value does nothing; otherwise stored, and the button shows its inverse.
    void setAutoSwitchStatisticsView(bool autoSwitch);
    // Whether choosing a folder or an item leaves the detail area as it is: the button's state.
    bool keepsStatistics() const;
    // 0 by count, largest first; any other value by name. A different value charts again.
    int statisticsGraphSort() const { return m_statisticsGraphSort; }
    void setStatisticsGraphSort(int sort);

    // The folder key charted last; empty before the first chart.
    const QString& statisticsKey() const { return m_statisticsKey; }
    // The charted field as the title names it.
    const QString& fieldTitle() const { return m_fieldTitle; }

signals:
    // The charts were computed anew, perhaps for another field.
    void charted();

private:
    void chart(const QString& folderKey);
    void connectButtons();

    Services m_services;
    DetailsPane& m_pane;
    QString m_statisticsKey;
    QString m_fieldTitle;
    // Set while a chart is computed: the tree it builds may report back before it ends.
    bool m_computing = false;
    bool m_lockStatisticsView = false;
    bool m_autoSwitchStatisticsView = true;
    int m_statisticsGraphSort = 0;
};

} // namespace cv::app
