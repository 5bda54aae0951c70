#pragma once

#include "scanners/OpnDriver.h"

#include <QByteArray>
#include <QList>

namespace cv::test
{

// An Opticon device behind the driver's functions: stored records (symbology and text, with a
// time stamp when that mode is on), modes, a presence flag and failures to inject. Events are
// raised by hand with raise().
class FakeOpnDriver final : public scanners::OpnDriver
{
public:
    static constexpr quint32 kClass = 0x4f504e44; // 'OPND'
    static constexpr quint32 kInsert = 1;
    static constexpr quint32 kRemove = 2;
    static constexpr quint32 kData = 3;

    struct Record {
        quint8 symbology;
        QByteArray text;
        int lengthAdjust = 0; // added to the length byte, to make broken records
    };

    QList<Record> records;
    bool present = true;
    bool asciiMode = true;
    bool timeStamps = true;
    int failBarcodeAt = -1;
    bool failInstall = false;
    bool failPolling = false;
    bool failClear = false; // the device keeps its records
    int clears = 0;
    int handlesLive = 0;

    // Raises one driver event; the handler's answer, or the not-handled code without one.
    int raise(quint32 kind, quint32 eventClass = kClass);

    Handle CreateOPNInterface() override;
    void DestroyOPNInterface(Handle handle) override;
    int interrogateCmd(Handle) override { return present ? 1 : -1; }
    void getLibraryVersion(Handle, char* buffer, int length) override;
    quint32 getEventClass() override { return kClass; }
    quint32 getEventKindInsert() override { return kInsert; }
    quint32 getEventKindRemove() override { return kRemove; }
    quint32 getEventKindDataAvailable() override { return kData; }
    int enablePolling(Handle) override { return failPolling ? -1 : 0; }
    int disablePolling(Handle) override { return 0; }
    int readData(Handle, quint32* count) override;
    int getASCIIMode(Handle, quint8* flag) override;
    int getRTCMode(Handle, quint8* flag) override;
    int getBarcode(Handle, quint8* record, quint32 index, quint32* length) override;
    int clearDataCmd(Handle) override;
    bool installEventHandler(EventHandler handler) override;

private:
    EventHandler m_handler;
    int m_handle = 0;
};

} // namespace cv::test
