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

namespace cv::app
{

// The statistics face of a document window's detail area: how the collection, with the
// window's filters, spreads over the values of one field. The counts come from a one-level
// folder tree built for each computation and dropped at its end.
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
    };

    // Every reference must outlive the statistics.
    WindowStatistics(Services services, DetailsPane& pane);

    // Charts the field of the folder panel's first level, or the default field without grouping.
    void buildStatistics();
    // Charts the field named by `field` (a display name, metadata key or folder key); a field
    // nothing knows charts the default field.
    void updateStatisticsWithFolderKey(const QString& field);

    // The folder key charted last; empty before the first chart.
    const QString& statisticsKey() const { return m_statisticsKey; }
    // The charted field as the title names it.
    const QString& fieldTitle() const { return m_fieldTitle; }

signals:
    // The charts were computed anew, perhaps for another field.
    void charted();

private:
    void chart(const QString& folderKey);

    Services m_services;
    DetailsPane& m_pane;
    QString m_statisticsKey;
    QString m_fieldTitle;
    // Set while a chart is computed: the tree it builds may report back before it ends.
    bool m_computing = false;
};

} // namespace cv::app
