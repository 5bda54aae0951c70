#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace cv::exchange
{

class CBXMLWriter;
class ExportFile;

// How an export ended.
struct ExportOutcome {
    enum class Kind { Written, Cancelled, Failed };
    Kind kind = Kind::Written;
    QString error; // the reason, for Failed
    int written = 0;
};

// A file written item by item on the main thread, in steps of a few milliseconds between which
// the event loop runs, so that the progress sheet paints and its Cancel button is heard. The
// file goes to a sibling and replaces the target only when complete (ExportFile): a cancel or a
// failure leaves the old file as it was.
class ExportJob : public QObject
{
    Q_OBJECT
public:
    struct Steps {
        // Writes what comes before the first item; the writer stands at its end.
        std::function<void(CBXMLWriter&)> head;
        // Writes item `index` (0-based).
        std::function<void(CBXMLWriter&, int index)> item;
        // Writes what follows the last item.
        std::function<void(CBXMLWriter&)> tail;
        int count = 0;
        // The progress text after `done` of `count` items.
        std::function<QString(int done, int count)> message;
        // Runs one turn's items (the call handed to it) inside what they need around them, such
        // as one read transaction of the store; empty, they run as they are.
        std::function<void(const std::function<void()>& items)> turn;
    };

    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    // Starts writing to `target`. A target that cannot be written ends the job at once, as
    // Failed with the reason, before any item is rendered.
    // `xmlDeclaration` false: the file starts with the head's own text.
    void start(const QString& target, Steps steps, bool xmlDeclaration = true);
    // Stops at the next step; the target stays as it was. Safe from any thread.
    void cancel();
    bool isRunning() const { return m_writer != nullptr; }
    // Runs the steps to the end without the event loop (the benchmark and batch callers).
    void runToEnd();

signals:
    // `percent` 0 to 100 and the text to show.
    void progress(double percent, const QString& message);
    void finished(const cv::exchange::ExportOutcome& outcome);

private:
    void step();
    void finish(ExportOutcome outcome);

    Steps m_steps;
    std::unique_ptr<ExportFile> m_file;
    std::unique_ptr<CBXMLWriter> m_writer;
    int m_next = 0;
    std::atomic<bool> m_cancelled = false; // set from any thread
};

} // namespace cv::exchange
