#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace cv
{
class CBApplicationDelegate;
struct XmlParseResult;
} // namespace cv

namespace cv::model
{
class Context;
class JournalCheckpointer;
struct SaveError;
class MatchIndex;
class ModelEnvironment;
} // namespace cv::model

namespace cv::exchange
{

class HardenedPushParser;
class ImportEnvironment;
class ParsedItemQueue;
class XMLItemCollector;
class XMLItemCounter;
class XMLReadAhead;

// The path a cover element of an imported record stands for: the file of that base name in
// `folder`, when a regular file is there (and no link out of it); empty otherwise, also for an
// empty folder. Percent-encoded, as the record's own text is.
QString coverInFolder(const QString& recordText, const QString& folder);

// How an XML import ended. `message` is what the user is told ("XML Error" alerts for failures);
// empty after an import that went through without trouble, or a cancel.
struct XMLImportOutcome {
    enum class Kind { Imported, Cancelled, Failed };
    Kind kind = Kind::Imported;
    int imported = 0;
    int unreadable = 0; // item elements the loader could not use: left out, not saved
    QString message;
};

// The XML import: reads the file twice through the hardened push parser, in chunks, on the main
// thread in short steps so that the progress sheet paints and its Cancel is heard. The first
// pass counts the item elements; the second builds each one's tree from the stream, loads it into a
// new item of the open database (the file-import parsing rows) and takes its covers from the chosen
// folder. Items are saved in batches, and always before an error or a cancel is reported, so that
// what was read before stays. With read-ahead (an import that runs on a thread of its own), the
// second pass parses the file on a further thread, a few batches of items ahead of their loading
// and saving.
class CBXMLImport : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFileImportQueryType = 12;
    static constexpr qint64 kChunkBytes = 256 * 1024;
    static constexpr int kSaveBatch = 500;

    CBXMLImport(model::Context& context, const CBApplicationDelegate& registry,
                QObject* parent = nullptr);
    ~CBXMLImport() override;

    // Starts importing `file`, with covers from `coverFolder` (none when empty).
    void start(const QString& file, const QString& coverFolder);
    // Safe from any thread: the running pass stops at its next item or chunk.
    void cancel();
    bool isRunning() const { return m_pass != Pass::Idle; }
    // Runs both passes to the end without the event loop.
    void runToEnd();
    // The bytes read per parser call; tests make it small to cut the file anywhere.
    void setChunkBytes(qint64 bytes) { m_chunkBytes = bytes; }
    // Whether the second pass parses ahead on a thread of its own (set before start). Its steps
    // then wait for the parsed items: for an import that runs on a thread of its own.
    void setReadAhead(bool readAhead) { m_readAheadWanted = readAhead; }

signals:
    void progress(double percent, const QString& message, bool indeterminate);
    void finished(const cv::exchange::XMLImportOutcome& outcome);

private:
    enum class Pass { Idle, Counting, Importing };

    // One step of the running pass. A failure of the store that surfaces as an exception (a read
    // under an item, when the disk gives way) ends the import through abandon().
    void step();
    void advance();
    void abandon(const QString& reason);
    bool openFile(QString* problem);
    // Feeds chunks of the file to `parser` for a few milliseconds; true at the end of the file.
    bool feed(HardenedPushParser& parser);
    // One step of the second pass: the items the parser read (in this step, or ahead of it) are
    // loaded, and saved when a batch is full or the pass ends.
    void importStep();
    void readAheadStep();
    // The end of the second pass, the file read to its end.
    void importDone();
    void stopReadingAhead();
    bool loadItem(const XmlParseResult& item);
    // Saves what was read since the last save, once the batch before it has committed; a
    // background context commits it on a thread of its own while the next batch loads.
    bool saveBatch();
    bool writeBatch();
    // Waits for the commit of the batch saved last and counts its items imported; the import
    // environment moves to its next batch. False, with m_saveError, when the commit failed.
    bool confirmCommitted();
    void startImporting(quint64 count);
    // m_saveError for a save or commit the store refused.
    void noteSaveError(const model::SaveError& error);
    // "N comics were imported.", after a blank line: the end of a message of a stopped import.
    QString importedCount() const;
    void fail(const QString& message);
    void finish(XMLImportOutcome outcome);
    // The series, persons and lists found or made during the run are remembered by name in the
    // context while it lasts, so that each is looked up in the store once.
    void rememberMatches();
    void forgetMatches();
    // The items see the import's environment while the second pass runs (ImportEnvironment).
    void useImportEnvironment();
    void restoreEnvironment();
    // A background context's batches leave folding the journal back into the file to a
    // checkpointer beside them, while the pass runs.
    void startCheckpointing();
    void stopCheckpointing();

    model::Context& m_context;
    const CBApplicationDelegate& m_registry;
    QString m_path;
    QString m_coverFolder;
    QFile m_file;
    Pass m_pass = Pass::Idle;
    std::atomic<bool> m_cancelled = false; // set from any thread
    qint64 m_chunkBytes = kChunkBytes;
    std::unique_ptr<XMLItemCounter> m_counter;
    std::unique_ptr<XMLItemCollector> m_collector;
    bool m_readAheadWanted = false;
    // Made with the importer and kept while it lives: cancel() reaches it from any thread. It
    // outlives the reader, which writes to it.
    const std::unique_ptr<ParsedItemQueue> m_parsed;
    std::unique_ptr<XMLReadAhead> m_readAhead;
    std::unique_ptr<model::MatchIndex> m_matches;
    std::unique_ptr<ImportEnvironment> m_environment;
    model::ModelEnvironment* m_ownEnvironment = nullptr; // the context's, while ours stands in
    std::unique_ptr<model::JournalCheckpointer> m_checkpointer;
    quint64 m_total = 0;
    int m_processed = 0;
    int m_imported = 0;
    int m_unreadable = 0;
    int m_unsaved = 0;
    int m_committing = 0;          // saved, their commit not confirmed yet
    bool m_awaitingCommit = false; // a batch was saved since the last confirmCommitted
    QString m_saveError;
};

} // namespace cv::exchange
