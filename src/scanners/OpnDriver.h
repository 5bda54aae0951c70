#pragma once

#include <QtGlobal>

#include <functional>

namespace cv::scanners
{

// The Opticon batch scanner's driver library, its maker's, reached through its 15 plain functions
// (a status of 0 is success), plus the hook through which the driver's device events reach the
// application. Implementations: the vendor's library loaded at run time (DlopenOpnDriver) and the
// tests' fake.
class OpnDriver
{
public:
    using Handle = void*;
    // Answers noErr (0) when the event was the driver's, kEventNotHandled otherwise.
    using EventHandler = std::function<int(quint32 eventClass, quint32 eventKind)>;
    static constexpr int kEventNotHandled = -9874;
    static constexpr int kRecordSize = 257;

    virtual ~OpnDriver() = default;

    virtual Handle CreateOPNInterface() = 0;
    virtual void DestroyOPNInterface(Handle handle) = 0;
    // −1 when no device answers.
    virtual int interrogateCmd(Handle handle) = 0;
    virtual void getLibraryVersion(Handle handle, char* buffer, int length) = 0;
    virtual quint32 getEventClass() = 0;
    virtual quint32 getEventKindInsert() = 0;
    virtual quint32 getEventKindRemove() = 0;
    virtual quint32 getEventKindDataAvailable() = 0;
    virtual int enablePolling(Handle handle) = 0;
    virtual int disablePolling(Handle handle) = 0;
    virtual int readData(Handle handle, quint32* count) = 0;
    virtual int getASCIIMode(Handle handle, quint8* flag) = 0;
    virtual int getRTCMode(Handle handle, quint8* flag) = 0;
    virtual int getBarcode(Handle handle, quint8* record, quint32 index, quint32* length) = 0;
    virtual int clearDataCmd(Handle handle) = 0;

    // Where the driver's insert, remove and data-available events go, on the main thread; false
    // when the handler cannot be installed. An empty handler removes it.
    virtual bool installEventHandler(EventHandler handler) = 0;
};

} // namespace cv::scanners
