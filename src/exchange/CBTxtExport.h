#pragma once

#include "exchange/ExportJob.h"
#include "registry/MetadataRows.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace cv::model
{
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// The choices of a text export.
struct TxtExportOptions {
    int delimiter = 0;
    int qualifier = 0;
    int lineBreakReplacement = 0;
    bool includeFieldNames = true;
};

// The delimited text export: a title line (when chosen), then one line per item with one field
// per column of the list's column set, each value the text the list shows. Columns without a
// metadata row and the folder counter leave no field. The file replaces the target only when it
// is complete (ExportJob).
class CBTxtExport : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPreviewItems = 25;

    explicit CBTxtExport(QObject* parent = nullptr);

    // Keeps the columns that give a field.
    void setColumns(const QList<CBTableColumnMetadata>& rows);
    void setOptions(const TxtExportOptions& options) { m_options = options; }

    QString exportFieldNamesToText() const;
    // The item's line with its line feed.
    QString exportCollectibleToText(const model::Object& item) const;
    // The title line (when chosen) and the lines of at most 25 items.
    QString getPreviewString(const std::vector<model::Object*>& items) const;

    // `context`, when given, is the background context the items were read by: they are then
    // read by the page and each turn in one read transaction.
    void startExport(const QString& target, std::vector<model::Object*> items,
                     model::Context* context = nullptr);
    void cancel() { m_job.cancel(); }
    bool isRunning() const { return m_job.isRunning(); }
    void runToEnd() { m_job.runToEnd(); }

signals:
    void progress(double percent, const QString& message);
    void finished(const cv::exchange::ExportOutcome& outcome);

private:
    QString join(const QStringList& fields) const;

    QList<CBTableColumnMetadata> m_columns;
    TxtExportOptions m_options;
    ExportJob m_job;
};

} // namespace cv::exchange
