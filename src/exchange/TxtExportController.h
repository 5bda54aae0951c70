#pragma once

#include "exchange/BackgroundExport.h"
#include "exchange/CBTxtExport.h"
#include "model/core/SortDescriptor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// The text export window without its widgets: the file, the codes, the title line, all or the
// selected items in the list's order or a sort-field set's, the preview and the export.
class TxtExportController : public QObject
{
    Q_OBJECT
public:
    static constexpr char kPathKey[] = "kPreferencesTxtExportTxtFileDirectory";
    static constexpr char kIncludeFieldNamesKey[] = "kPreferencesTxtExportIncludeFieldNames";
    static constexpr char kSortingKey[] = "kPreferencesTxtExportUseCustomSortingRadioIndex";
    static constexpr char kDelimiterKey[] = "kPreferencesTxtExportDelimiter";
    static constexpr char kQualifierKey[] = "kPreferencesTxtExportQualifier";
    static constexpr char kLineBreakKey[] = "kPreferencesTxtExportLineBreakReplacement";

    struct Services {
        document::UserDefaults& defaults;
        model::Context& context;
        const CBApplicationDelegate& registry;
        // The main window's selected objects, in its order.
        std::function<std::vector<model::Object*>()> selection;
        // Every item in the main window's order.
        std::function<std::vector<model::Object*>()> listedItems;
        // The rows of the text export's column set.
        std::function<QList<CBTableColumnMetadata>()> columns;
        // The text export's sort-field set as sort descriptors; nothing when none is set.
        std::function<std::optional<model::SortDescriptors>()> sortDescriptors;
        // The title of the column the main list sorts on first; empty when it is not sorted.
        std::function<QString()> listSortTitle = {};
        // The title of the first field of the sort-field set the export sorts with; empty when
        // there is none.
        std::function<QString()> exportSortTitle = {};
        // The main list's column-set and sort-field editors; the preview is rebuilt after them.
        std::function<void()> editColumns = {};
        std::function<void()> editSortFields = {};
    };

    const Services& services() const { return m_services; }

    explicit TxtExportController(Services services, QObject* parent = nullptr);

    QString exportFileName() const { return m_exportFileName; }
    void setExportFileName(const QString& path);

    int allSelectedRadioStatus = 0;
    // 0: sorted by the sort-field set; 1: the main window's order.
    int useCustomSortingRadioIndex = 1;
    TxtExportOptions options;

    QString allItemsString() const;
    QString selectedItemsString() const;
    bool selectedItemsEnabled() const;
    QString whatToExportString() const;
    // The titles of the two orders: "Sort on <column>"; the main window's is empty when its list
    // is not sorted.
    QString mainSortDescriptionString() const;
    QString customSortDescriptionString() const;

    std::vector<model::Object*> collectiblesToExport(bool preview) const;
    QString previewString();

    // Saves the open database first, so that the export (on a thread of its own, reading the
    // items again) sees the latest edits; a save that fails ends the export before it starts.
    void exportButtonClicked();
    void progressCancelButtonClicked() { m_export.cancel(); }
    bool isExporting() const { return m_export.isRunning(); }
    // The engine of the preview.
    CBTxtExport& engine() { return m_engine; }

signals:
    void progress(double percent, const QString& message);
    void exportEnded(const cv::exchange::ExportOutcome& outcome);

private:
    std::vector<model::Object*> selectedItems() const;
    void prepareEngine();

    Services m_services;
    QString m_exportFileName;
    CBTxtExport m_engine;
    BackgroundExport m_export;
};

} // namespace cv::exchange
