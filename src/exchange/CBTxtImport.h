#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class CBComic;
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// How a text import ended; `message` is what the user is told (empty when all went well or the
// user stopped it). A cancelled import made nothing.
struct TxtImportOutcome {
    bool ok = true;
    int created = 0;
    QString message;
    bool cancelled = false;
};

// The delimited text import of the comic product: one new comic per record with its series,
// issue number, issue extension and publisher, series and publisher found by name or created.
// The whole file is checked first (UTF-8, no line over 1 MB): a file that fails creates nothing.
class CBTxtImport
{
public:
    static constexpr char kFileKey[] = "kPreferencesTxtImportTxtFileDirectory";
    static constexpr char kDelimiterKey[] = "kPreferencesTxtImportDelimiter";
    static constexpr char kQualifierKey[] = "kPreferencesTxtImportQualifier";
    static constexpr char kLineBreakKey[] = "kPreferencesTxtImportLineBreakReplacement";
    static constexpr int kPreviewLines = 25;
    static constexpr int kProgressEvery = 150;

    // Told the progress text of every 150th record (the first included).
    using Progress = std::function<void(const QString& message)>;
    // Asked after every record whether the user stopped the import.
    using Stopped = std::function<bool()>;

    CBTxtImport(model::Context& context, const CBApplicationDelegate& registry);

    static QStringList getColumns();
    // "<q>Series<q><d><q>Issue No.<q>…", the line format the window shows.
    static QString dataFormatString(int delimiter, int qualifier);
    // The fields of the first 25 records.
    static QList<QStringList> previewRecords(const QString& path, int delimiter, int qualifier);

    // A stop takes back everything the import made, as a failure does.
    TxtImportOutcome importFile(const QString& path, int delimiter, int qualifier,
                                const Progress& progress = {}, const Stopped& stopped = {});

    // Fills a new comic from one record's fields; the series and publishers it had to create
    // are added to `made` when given.
    void setValues(const QStringList& fields, model::CBComic& comic,
                   std::vector<model::Object*>* made = nullptr) const;
    static QString getProgressString(const model::CBComic& comic);

private:
    // Deletes what the import made, newest first, leaving the context's other unsaved changes.
    void discard(const std::vector<model::Object*>& made, bool hadUnsavedEdits);

    model::Context& m_context;
    const CBApplicationDelegate& m_registry;
};

} // namespace cv::exchange
