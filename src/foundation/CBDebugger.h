#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace cv
{

// The support log: a plain text file on the user's desktop that support staff can ask for. It is
// off unless switched on at launch; while off, a message costs one atomic check and creates no
// file. Messages come from every thread, so each line is written whole under a lock.
class CBDebugger
{
public:
    using Clock = std::function<QDateTime()>;

    // Writes to `filePath`, stamping lines with `clock` (the current local time when empty). The
    // file is created and the opening banner written only when the first message arrives.
    explicit CBDebugger(QString filePath, Clock clock = {});
    ~CBDebugger();
    CBDebugger(const CBDebugger&) = delete;
    CBDebugger& operator=(const CBDebugger&) = delete;

    // Switches the shared log on or off. Switching it off once the shared instance exists does not
    // stop it: a run that has started its log keeps it until closeSharedDebugger().
    static void enableDebugger(bool enabled);

    // The shared instance, created on first use while the log is on; nullptr while it is off. The
    // pointer stays valid until closeSharedDebugger().
    static CBDebugger* sharedDebugger();

    // Writes one message through the shared instance; does nothing while the log is off.
    static void addDebug(const QString& text)
    {
        if (s_live.load(std::memory_order_relaxed))
            addDebugSlow(text);
    }

    // True while messages reach a file; lets callers skip formatting a message nobody reads.
    static bool isActive() { return s_live.load(std::memory_order_relaxed); }

    // Writes the closing banner (when the run wrote anything) and drops the shared instance.
    static void closeSharedDebugger();

    // The clock the shared instance stamps its lines with; tests pin it. Empty means local time.
    static void setClock(Clock clock);

    // "<desktop>/Comic Vardex - Debug.txt"; the support folder when there is no desktop folder.
    static QString defaultFilePath();

    // The caller convention "file [line]: text", with the source file's folders dropped.
    static QString sourceLine(const char* file, int line, const QString& text);

    void writeDebug(const QString& text);
    void close();
    QString filePath() const { return m_filePath; }

private:
    static void addDebugSlow(const QString& text);
    bool openFile();
    void writeText(const QString& text);
    QString timeStamp() const;

    // True when the log is on or a shared instance still exists; the only state the off path reads.
    static std::atomic<bool> s_live;

    const QString m_filePath;
    const Clock m_clock;
    QFile m_file;
    std::mutex m_mutex;
};

} // namespace cv

// Writes "file [line]: text" to the debug log. The text is only formed while the log is on.
#define CV_DEBUG(text)                                                                             \
    do {                                                                                           \
        if (::cv::CBDebugger::isActive())                                                          \
            ::cv::CBDebugger::addDebug(::cv::CBDebugger::sourceLine(__FILE__, __LINE__, (text)));  \
    } while (false)
