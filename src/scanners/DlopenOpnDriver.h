#pragma once

#include "scanners/OpnDriver.h"

#include <QLibrary>
#include <QTimer>

#include <memory>

namespace cv::scanners
{

// The maker's driver library "libopn_driver", loaded at run time. When it is not installed
// isLoaded() is false and the scanner is never connected. The driver watches the device only
// while polling; its insert, remove and data-available states are read once a second on the main
// thread and handed to the installed handler as events.
class DlopenOpnDriver final : public OpnDriver
{
public:
    explicit DlopenOpnDriver(const QString& libraryName = QStringLiteral("opn_driver"));
    ~DlopenOpnDriver() override;

    bool isLoaded() const { return m_api != nullptr; }

    Handle CreateOPNInterface() override;
    void DestroyOPNInterface(Handle handle) override;
    int interrogateCmd(Handle handle) override;
    void getLibraryVersion(Handle handle, char* buffer, int length) override;
    quint32 getEventClass() override;
    quint32 getEventKindInsert() override;
    quint32 getEventKindRemove() override;
    quint32 getEventKindDataAvailable() override;
    int enablePolling(Handle handle) override;
    int disablePolling(Handle handle) override;
    int readData(Handle handle, quint32* count) override;
    int getASCIIMode(Handle handle, quint8* flag) override;
    int getRTCMode(Handle handle, quint8* flag) override;
    int getBarcode(Handle handle, quint8* record, quint32 index, quint32* length) override;
    int clearDataCmd(Handle handle) override;
    bool installEventHandler(EventHandler handler) override;

private:
    struct Api;
    void poll();

    QLibrary m_library;
    std::unique_ptr<Api> m_api;
    EventHandler m_handler;
    Handle m_polled = nullptr;
    bool m_present = false;
    QTimer m_pollTimer;
};

} // namespace cv::scanners
