// The CueCat's own input device: raw key records read from a file descriptor (a pipe here) decode
// like the keys of the application's event dispatch, and the udev monitor of the USB bus opens.

#include "model/core/NotificationCenter.h"
#include "platform/udev/EvdevKeyReader.h"
#include "platform/udev/UdevPresenceSource.h"
#include "scanners/CBCueCatScanner.h"
#include "support/scanners/CueCatEncoder.h"
#include "support/ui/ManualScheduler.h"

#include <QCoreApplication>
#include <QTest>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace cv::platform
{
namespace
{

using namespace Qt::StringLiterals;

// The records a US keyboard sends for `text`, with Shift around the characters that need it,
// stamped with the moments a device gives them.
QByteArray keyRecords(int code, bool shift)
{
    // Static, so the time stamps keep rising from one call to the next and a whole scan reads as
    // one stream. Each add moves it on by 4321 microseconds, so an unshifted key takes 8642.
    static long moment = 0;
    QByteArray bytes;
    const auto add = [&bytes](int type, int key, int value) {
        input_event event{};
        // Splits the running microseconds into the two fields of a record: after 232 adds moment
        // is 1002472, which gives one second more and 2472 microseconds.
        event.input_event_sec = 1765000000 + moment / 1000000;
        event.input_event_usec = moment % 1000000;
        moment += 4321;
        event.type = static_cast<quint16>(type);
        event.code = static_cast<quint16>(key);
        event.value = value;
        // The struct's own bytes, as a read from an event device returns them. The size follows
        // the platform: 24 bytes on 64-bit Linux.
        bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
        // Copied from the key record, so both carry the same moment. Each add therefore appends
        // two records, the key and the SYN_REPORT that closes it.
        input_event sync = event;
        sync.type = EV_SYN;
        sync.code = SYN_REPORT;
        sync.value = 0;
        bytes.append(reinterpret_cast<const char*>(&sync), sizeof sync);
    };
    // Shift goes down before the key and up after it, so it is held for both of the key's own
    // records.
    if (shift)
        add(EV_KEY, KEY_LEFTSHIFT, 1);
    add(EV_KEY, code, 1);
    add(EV_KEY, code, 0);
    if (shift)
        add(EV_KEY, KEY_LEFTSHIFT, 0);
    return bytes;
}

// Turns text into key records one character at a time. A character with no branch below adds
// nothing and raises no error, so a text with other signs would arrive shortened.
QByteArray typed(const QString& text)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    // Key codes follow the rows of the keyboard, not the alphabet, so the letter's offset picks
    // from a table: 'c' - 'a' is 2, which gives KEY_C.
    static const int letterCodes[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                      KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                      KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    // KEY_0 comes after KEY_9 in the key codes, so adding the digit to KEY_0 would give wrong
    // keys.
    static const int digitCodes[] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4,
                                     KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};
    QByteArray bytes;
    for (const QChar c : text) {
        const char l = c.toLatin1();
        if (l >= 'a' && l <= 'z')
            bytes += keyRecords(letterCodes[l - 'a'], false);
        else if (l >= 'A' && l <= 'Z')
            bytes += keyRecords(letterCodes[l - 'A'], true);
        else if (l >= '0' && l <= '9')
            bytes += keyRecords(digitCodes[l - '0'], false);
        else if (l == '.')
            bytes += keyRecords(KEY_DOT, false);
        else if (l == '/')
            bytes += keyRecords(KEY_SLASH, false);
        else if (l == '+')
            bytes += keyRecords(KEY_EQUAL, true);
        Q_UNUSED(letters);
    }
    return bytes;
}

TEST(EvdevKeyReaderTest, RecordsFromAPipeDecodeLikeTheKeys)
{
    int fds[2];
    // Writing and reading happen on one thread, so a blocking read of the empty pipe would hang
    // the test.
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    model::NotificationCenter notifications;
    test::ManualScheduler scheduler;
    QList<QStringList> delivered;
    scanners::CBCueCatScanner cueCat(notifications, scheduler,
                                     [&](const QStringList& codes) { delivered.append(codes); });
    cueCat.setConnected(true);
    int swallowed = 0;
    int keys = 0;
    EvdevKeyReader reader(fds[0], true, [&](const scanners::ScannerKey& key) {
        ++keys;
        swallowed += cueCat.handleEvent(key) ? 1 : 0;
    });

    const QString scan = test::cueCatScan(u"09"_s, u"E13"_s, u"978000000000"_s);
    QByteArray bytes = keyRecords(KEY_F10, false) + typed(scan) + keyRecords(KEY_ENTER, false);
    // Written in pieces that cut records apart.
    for (qsizetype at = 0; at < bytes.size(); at += 37) {
        // With 24-byte records the first piece ends 13 bytes into the second record. The last
        // piece may be shorter, as mid() stops at the end of the data.
        const QByteArray piece = bytes.mid(at, 37);
        ASSERT_EQ(::write(fds[1], piece.constData(), static_cast<size_t>(piece.size())),
                  piece.size());
        // Lets the reader take in this piece before the next is written, so it really meets the
        // cut records.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.isEmpty(); }, 2000));
    EXPECT_EQ(delivered, QList<QStringList>{QStringList{u"9780000000002"_s}});
    EXPECT_EQ(swallowed, keys - 1); // all but the Return's release, which comes after the scan
    ::close(fds[1]);
    // With the write end closed, a read of the drained pipe returns 0, which is how the reader
    // learns of the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.isAtEnd(); }, 2000));
}

// Stray bytes in the stream (a short or torn write) lose at most the record they cut: the reader
// finds the next record and the scans after them arrive whole.
TEST(EvdevKeyReaderTest, AScanAfterStrayBytesArrivesWhole)
{
    model::NotificationCenter notifications;
    test::ManualScheduler scheduler;
    QList<QStringList> delivered;
    scanners::CBCueCatScanner cueCat(notifications, scheduler,
                                     [&](const QStringList& codes) { delivered.append(codes); });
    cueCat.setConnected(true);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    ::close(fds[1]);
    // The write end is already closed, so nothing comes through the pipe: the bytes reach the
    // reader through feed() alone.
    EvdevKeyReader reader(fds[0], true,
                          [&](const scanners::ScannerKey& key) { cueCat.handleEvent(key); });
    const QString scan = test::cueCatScan(u"09"_s, u"E13"_s, u"978000000000"_s);
    const QByteArray whole = keyRecords(KEY_F10, false) + typed(scan) + keyRecords(KEY_ENTER, false);
    // On 64-bit Linux these are a single byte, five bytes, one byte less than a record, and one
    // whole record with six bytes of the next.
    for (const QByteArray& stray : {QByteArray("\x07"), QByteArray(5, '\xff'),
                                    QByteArray(23, '\0'), whole.left(30)}) {
        SCOPED_TRACE(stray.size());
        // Only the list is reset. Reader and scanner carry on from the pass before, so anything a
        // stray left behind would spoil a later scan too.
        delivered.clear();
        reader.feed(stray);
        reader.feed(whole);
        EXPECT_EQ(delivered, QList<QStringList>{QStringList{u"9780000000002"_s}});
    }
}

TEST(UdevPresenceSourceTest, TheMonitorOfTheUsbBusOpens)
{
    UdevPresenceSource source(scanners::CBCueCatScanner::kVendorId,
                              scanners::CBCueCatScanner::kProductId);
    // A machine or container without udev cannot open the monitor, which says nothing about the
    // code, so the test is skipped there.
    if (!source.isMonitoring())
        GTEST_SKIP() << "no udev here";
    EXPECT_GE(source.presentCount(), 0);
    // Compares two yes-or-no answers, so it holds with or without a reader plugged in: input nodes
    // are listed exactly when a device is counted.
    EXPECT_EQ(source.inputNodes().size() > 0, source.presentCount() > 0);
}

} // namespace
} // namespace cv::platform
