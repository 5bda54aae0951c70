#pragma once

#include "exchange/BackgroundExport.h"
#include "exchange/CBXMLExport.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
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

// The XML export window without its widgets: the file to write (remembered in the user's
// settings), all or the selected items, and the export with its progress and cancel.
class XMLExportController : public QObject
{
    Q_OBJECT
public:
    // The last export path (a file path, whatever the key says).
    static constexpr char kPathKey[] = "kPreferencesXMLExportXMLFileDirectory";

    struct Services {
        document::UserDefaults& defaults;
        model::Context& context;
        const CBApplicationDelegate& registry;
        // The main window's selected objects, in its order.
        std::function<std::vector<model::Object*>()> selection;
        // The moment of the creation date; the current time when empty.
        std::function<QDateTime()> clock = {};
    };

    explicit XMLExportController(Services services, QObject* parent = nullptr);

    QString exportFileName() const { return m_exportFileName; }
    // Stores the path and remembers it at once.
    void setExportFileName(const QString& path);

    // 0: every item; anything else: the selected ones.
    int allSelectedRadioStatus() const { return m_allSelected; }
    void setAllSelectedRadioStatus(int status) { m_allSelected = status; }

    QString allItemsString() const;
    QString selectedItemsString() const;
    bool selectedItemsEnabled() const;
    std::vector<model::Object*> collectiblesToExport() const;

    // Saves the open database first, so that the export (on a thread of its own, reading the
    // items again) sees the latest edits; a save that fails ends the export before it starts.
    void exportButtonClicked();
    void progressCancelButtonClicked();
    bool isExporting() const { return m_export.isRunning(); }

    // What to tell the user of an ended export to `path`; empty when it was written or cancelled.
    static QString failureMessage(const ExportOutcome& outcome, const QString& path);

signals:
    void progress(double percent, const QString& message);
    void exportEnded(const cv::exchange::ExportOutcome& outcome);

private:
    std::vector<model::Object*> selectedItems() const;

    Services m_services;
    QString m_exportFileName;
    int m_allSelected = 0;
    BackgroundExport m_export;
};

} // namespace cv::exchange
