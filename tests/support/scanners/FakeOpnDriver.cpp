/*
 * Plays the scanner driver from public fields that a test sets. Reads serve the stored records,
 * the failure switches make single calls fail, and an installed handler runs only when raise() is
 * called.
 */
#include "support/scanners/FakeOpnDriver.h"

#include <cstring>

namespace cv::test
{

int FakeOpnDriver::raise(quint32 kind, quint32 eventClass)
{
    // The handler takes the class first, the reverse of this method's own order.
    return m_handler ? m_handler(eventClass, kind) : kEventNotHandled;
}

scanners::OpnDriver::Handle FakeOpnDriver::CreateOPNInterface()
{
    ++handlesLive;
    // Every handle is the same address; only the counter tells how many are open.
    return &m_handle;
}

void FakeOpnDriver::DestroyOPNInterface(Handle)
{
    --handlesLive;
}

void FakeOpnDriver::getLibraryVersion(Handle, char* buffer, int length)
{
    std::strncpy(buffer, "1.2.3", static_cast<size_t>(length));
}

int FakeOpnDriver::readData(Handle, quint32* count)
{
    *count = static_cast<quint32>(records.size());
    return 0;
}

int FakeOpnDriver::getASCIIMode(Handle, quint8* flag)
{
    *flag = asciiMode ? 1 : 0;
    return 0;
}

int FakeOpnDriver::getRTCMode(Handle, quint8* flag)
{
    *flag = timeStamps ? 1 : 0;
    return 0;
}

int FakeOpnDriver::getBarcode(Handle, quint8* record, quint32 index, quint32* length)
{
    if (static_cast<int>(index) == failBarcodeAt || index >= static_cast<quint32>(records.size()))
        return -1;
    const Record& stored = records.at(static_cast<qsizetype>(index));
    QByteArray text = stored.text;
    if (timeStamps)
        text.append("\x11\x22\x33\x44", 4);
    // Counts the symbology byte, text and stamp, but not itself: 13 digits with a stamp give 18,
    // while the reported length is 19.
    const int recordLength = 1 + static_cast<int>(text.size()) + stored.lengthAdjust;
    record[0] = static_cast<quint8>(qMax(0, recordLength));
    record[1] = stored.symbology;
    std::memcpy(record + 2, text.constData(),
                static_cast<size_t>(qMin<qsizetype>(text.size(), 250)));
    *length = static_cast<quint32>(2 + text.size());
    return 0;
}

int FakeOpnDriver::clearDataCmd(Handle)
{
    // Counted before the failure test, so refused attempts show too.
    ++clears;
    if (failClear)
        return -1;
    records.clear();
    return 0;
}

bool FakeOpnDriver::installEventHandler(EventHandler handler)
{
    // An empty handler is accepted even then, so removal still works.
    if (failInstall && handler)
        return false;
    m_handler = std::move(handler);
    return true;
}

} // namespace cv::test
