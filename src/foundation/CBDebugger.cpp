#include "foundation/CBDebugger.h"

#include "foundation/AppFolders.h"
#include "foundation/ProductNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <memory>

namespace cv
{

namespace
{

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The shared instance and the settings it is made from; every access holds `mutex`.
struct SharedState {
    std::mutex mutex;
    bool enabled = false;
    CBDebugger::Clock clock;
    std::unique_ptr<CBDebugger> instance;
};

SharedState& shared()
{
    static SharedState state;
    return state;
}

// The log's own path never reports errors (it would report them to itself), so the support folder
// is made here rather than by the folder helpers, which log their failures.
QString logFolder()
{
    const QString desktop = AppFolders::desktopFolder();
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    const QString support = data + QLatin1Char('/') + ProductNames::applicationSupportFolderName();
    QDir().mkpath(support);
    return support;
}

} // namespace

std::atomic<bool> CBDebugger::s_live{false};

CBDebugger::CBDebugger(QString filePath, Clock clock)
    : m_filePath(std::move(filePath))
    , m_clock(std::move(clock))
{
}

CBDebugger::~CBDebugger()
{
    close();
}

void CBDebugger::enableDebugger(bool enabled)
{
    SharedState& state = shared();
    const std::lock_guard lock(state.mutex);
    state.enabled = enabled;
    s_live.store(enabled || state.instance, std::memory_order_relaxed);
}

CBDebugger* CBDebugger::sharedDebugger()
{
    SharedState& state = shared();
    const std::lock_guard lock(state.mutex);
    if (!state.instance && state.enabled)
        state.instance = std::make_unique<CBDebugger>(defaultFilePath(), state.clock);
    return state.instance.get();
}

void CBDebugger::addDebugSlow(const QString& text)
{
    // The shared lock is held while writing so that closeSharedDebugger() cannot pull the
    // instance away from under a writer on another thread.
    SharedState& state = shared();
    const std::lock_guard lock(state.mutex);
    if (!state.instance && state.enabled) {
        state.instance = std::make_unique<CBDebugger>(defaultFilePath(), state.clock);
        s_live.store(true, std::memory_order_relaxed);
    }
    if (state.instance)
        state.instance->writeDebug(text);
}

void CBDebugger::closeSharedDebugger()
{
    SharedState& state = shared();
    const std::lock_guard lock(state.mutex);
    state.instance.reset(); // the destructor writes the closing banner
    s_live.store(state.enabled, std::memory_order_relaxed);
}

void CBDebugger::setClock(Clock clock)
{
    SharedState& state = shared();
    const std::lock_guard lock(state.mutex);
    state.clock = std::move(clock);
}

QString CBDebugger::defaultFilePath()
{
    const QString folder = logFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + ProductNames::applicationLongName() +
           QStringLiteral(" - Debug.txt");
}

QString CBDebugger::sourceLine(const char* file, int line, const QString& text)
{
    const char* slash = file ? std::strrchr(file, '/') : nullptr;
    const char* base = slash ? slash + 1 : (file ? file : "");
    return QStringLiteral("%1 [%2]: %3").arg(QString::fromUtf8(base), QString::number(line), text);
}

void CBDebugger::writeDebug(const QString& text)
{
    const std::lock_guard lock(m_mutex);
    if (!m_file.isOpen() && !openFile())
        return; // lost silently: the application carries on without its log
    writeText(timeStamp() + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

void CBDebugger::close()
{
    const std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return; // nothing was written this run, so no file and no banner
    writeText(QStringLiteral("\n====================== STOPPED: %1 ======================\n")
                  .arg(timeStamp()));
    m_file.close();
}

bool CBDebugger::openFile()
{
    if (m_filePath.isEmpty())
        return false;
    m_file.setFileName(m_filePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    writeText(QStringLiteral("\n====================== STARTED: %1 ======================\n")
                  .arg(timeStamp()));
    return true;
}

void CBDebugger::writeText(const QString& text)
{
    // One write and a flush per line: a crash, which is when the log matters, keeps every line.
    m_file.write(text.toUtf8());
    m_file.flush();
}

QString CBDebugger::timeStamp() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return now.toString(kTimeFormat);
}

} // namespace cv
