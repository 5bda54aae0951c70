#pragma once

#include "exchange/ExportJob.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// The collection wrapper of an XML export: "<comicinfo creationdate=…>", the template texts and
// the field metadata, "<comiclist>", the items' own XML, then the closing tags.
struct XMLExportHead {
    QString baseTag = QStringLiteral("comic");
    QDateTime creationDate;
    QString templateTextXML;
    QString metadataXML;
};

// "dd-MM-yyyy HH:mm:ss", the form of the creation date.
QString xmlCreationDate(const QDateTime& moment);

// The engine of the XML export: writes the wrapper and every item's XML, one item after another
// with its progress, into a file that replaces the target only when it is complete. Items are
// rendered by one item writer for the whole export, so an export grows linearly with the items.
class CBXMLExport : public QObject
{
    Q_OBJECT
public:
    explicit CBXMLExport(QObject* parent = nullptr);

    // Writes `items` of `context` in their order to `target`.
    void startExport(const QString& target, const XMLExportHead& head, model::Context& context,
                     const CBApplicationDelegate& registry, std::vector<model::Object*> items);
    void cancel() { m_job.cancel(); }
    bool isRunning() const { return m_job.isRunning(); }
    // Finishes the running export without the event loop.
    void runToEnd() { m_job.runToEnd(); }

signals:
    void progress(double percent, const QString& message);
    void finished(const cv::exchange::ExportOutcome& outcome);

private:
    ExportJob m_job;
};

} // namespace cv::exchange
