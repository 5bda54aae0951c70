/*
 * Loads a reader library at run time and forwards the driver calls to functions looked up by name.
 * Either every function is found and m_api is set, or m_api stays null and the calls give null, -1
 * or 0 or do nothing. Once enablePolling succeeds, a timer drives poll, which turns changes in the
 * reader's presence and waiting data into events for the installed handler. One handle is followed
 * at a time.
 */
#include "scanners/DlopenOpnDriver.h"

namespace cv::scanners
{

// These signatures must match the library's exactly, since resolve casts the addresses without
// being able to check them.
struct DlopenOpnDriver::Api {
    void* (*create)();
    void (*destroy)(void*);
    int (*interrogate)(void*);
    void (*version)(void*, char*, int);
    quint32 (*eventClass)();
    quint32 (*kindInsert)();
    quint32 (*kindRemove)();
    quint32 (*kindData)();
    int (*enablePolling)(void*);
    int (*disablePolling)(void*);
    int (*readData)(void*, quint32*);
    int (*asciiMode)(void*, quint8*);
    int (*rtcMode)(void*, quint8*);
    int (*barcode)(void*, quint8*, quint32, quint32*);
    int (*clearData)(void*);
};

namespace
{

template <typename F>
bool resolve(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

} // namespace

DlopenOpnDriver::DlopenOpnDriver(const QString& libraryName)
    : m_library(libraryName)
{
    if (!m_library.load())
        return;
    auto api = std::make_unique<Api>();
    // The chain stops at the first missing name, and the partly filled table is then discarded
    // together with the library.
    const bool complete = resolve(m_library, "CreateOPNInterface", api->create) &&
                          resolve(m_library, "DestroyOPNInterface", api->destroy) &&
                          resolve(m_library, "interrogateCmd", api->interrogate) &&
                          resolve(m_library, "getLibraryVersion", api->version) &&
                          resolve(m_library, "getEventClass", api->eventClass) &&
                          resolve(m_library, "getEventKindInsert", api->kindInsert) &&
                          resolve(m_library, "getEventKindRemove", api->kindRemove) &&
                          resolve(m_library, "getEventKindDataAvailable", api->kindData) &&
                          resolve(m_library, "enablePolling", api->enablePolling) &&
                          resolve(m_library, "disablePolling", api->disablePolling) &&
                          resolve(m_library, "readData", api->readData) &&
                          resolve(m_library, "getASCIIMode", api->asciiMode) &&
                          resolve(m_library, "getRTCMode", api->rtcMode) &&
                          resolve(m_library, "getBarcode", api->barcode) &&
                          resolve(m_library, "clearDataCmd", api->clearData);
    if (complete)
        m_api = std::move(api);
    else
        m_library.unload();
    // The timer is only prepared here; enablePolling starts it, and it then ticks once a second.
    m_pollTimer.setInterval(1000);
    QObject::connect(&m_pollTimer, &QTimer::timeout, [this] { poll(); });
}

DlopenOpnDriver::~DlopenOpnDriver() = default;

OpnDriver::Handle DlopenOpnDriver::CreateOPNInterface()
{
    return m_api ? m_api->create() : nullptr;
}

void DlopenOpnDriver::DestroyOPNInterface(Handle handle)
{
    // Polling ends before the handle is destroyed, or the next tick would query a dead one.
    if (handle == m_polled) {
        m_pollTimer.stop();
        m_polled = nullptr;
    }
    if (m_api && handle)
        m_api->destroy(handle);
}

int DlopenOpnDriver::interrogateCmd(Handle handle)
{
    // -1 is also what poll and enablePolling read as an absent reader, so a missing library looks
    // the same as no reader.
    return m_api && handle ? m_api->interrogate(handle) : -1;
}

void DlopenOpnDriver::getLibraryVersion(Handle handle, char* buffer, int length)
{
    if (m_api && handle)
        m_api->version(handle, buffer, length);
}

quint32 DlopenOpnDriver::getEventClass()
{
    return m_api ? m_api->eventClass() : 0;
}

quint32 DlopenOpnDriver::getEventKindInsert()
{
    return m_api ? m_api->kindInsert() : 0;
}

quint32 DlopenOpnDriver::getEventKindRemove()
{
    return m_api ? m_api->kindRemove() : 0;
}

quint32 DlopenOpnDriver::getEventKindDataAvailable()
{
    return m_api ? m_api->kindData() : 0;
}

int DlopenOpnDriver::enablePolling(Handle handle)
{
    if (!m_api || !handle)
        return -1;
    const int status = m_api->enablePolling(handle);
    if (status == 0) {
        m_polled = handle;
        // The starting state is noted before the first tick, so a reader already attached raises
        // no insert event; only a later change does.
        m_present = interrogateCmd(handle) != -1;
        m_pollTimer.start();
    }
    return status;
}

int DlopenOpnDriver::disablePolling(Handle handle)
{
    // Our timer stops whatever the library's own call returns afterwards.
    if (handle == m_polled) {
        m_pollTimer.stop();
        m_polled = nullptr;
    }
    return m_api && handle ? m_api->disablePolling(handle) : -1;
}

int DlopenOpnDriver::readData(Handle handle, quint32* count)
{
    return m_api && handle ? m_api->readData(handle, count) : -1;
}

int DlopenOpnDriver::getASCIIMode(Handle handle, quint8* flag)
{
    return m_api && handle ? m_api->asciiMode(handle, flag) : -1;
}

int DlopenOpnDriver::getRTCMode(Handle handle, quint8* flag)
{
    return m_api && handle ? m_api->rtcMode(handle, flag) : -1;
}

int DlopenOpnDriver::getBarcode(Handle handle, quint8* record, quint32 index, quint32* length)
{
    return m_api && handle ? m_api->barcode(handle, record, index, length) : -1;
}

int DlopenOpnDriver::clearDataCmd(Handle handle)
{
    return m_api && handle ? m_api->clearData(handle) : -1;
}

bool DlopenOpnDriver::installEventHandler(EventHandler handler)
{
    m_handler = std::move(handler);
    // An empty handler removes the old one and counts as success even without the library; a real
    // one then gives false, as no event could reach it.
    return m_api != nullptr || !m_handler;
}

void DlopenOpnDriver::poll()
{
    if (!m_api || !m_polled || !m_handler)
        return;
    const quint32 eventClass = getEventClass();
    const bool present = interrogateCmd(m_polled) != -1;
    if (present != m_present) {
        // Recorded before the handler is called, so a tick that fires while the handler runs does
        // not report the same change again.
        m_present = present;
        m_handler(eventClass, present ? getEventKindInsert() : getEventKindRemove());
    }
    quint32 count = 0;
    // The handler called above may have ended polling or removed itself, so both are tested again.
    // A count of 3 raises one event, not three, and the event comes again each second for as long
    // as readData reports records.
    if (present && m_polled && readData(m_polled, &count) == 0 && count > 0 && m_handler)
        m_handler(eventClass, getEventKindDataAvailable());
}

} // namespace cv::scanners
