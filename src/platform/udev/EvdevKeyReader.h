#pragma once

#include "scanners/ScannerKey.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace cv::platform
{

// Reads raw key events (Linux `input_event` records) from an input device's file descriptor, as
// the main event loop reports it readable, and hands each key on as the keyboard-wedge reader
// sees it: F10 and Return by their codes, the other keys by the US-layout character they type
// (Shift followed). Records may arrive split across reads; stray bytes between them are skipped
// up to the next record that can be one.
class EvdevKeyReader final : public QObject
{
    Q_OBJECT
public:
    using KeySink = std::function<void(const scanners::ScannerKey&)>;

    // `fd` must be open and non-blocking; with `ownsFd` the reader closes it when it goes.
    EvdevKeyReader(int fd, bool ownsFd, KeySink sink, QObject* parent = nullptr);
    ~EvdevKeyReader() override;

    // Opens a device node read-only and, with `grab`, takes it from every other reader (the
    // display server included), so its keys reach only this application. Null when it cannot.
    static std::unique_ptr<EvdevKeyReader> openDevice(const QString& node, bool grab, KeySink sink);

    // Decodes the records in `bytes` (whole records only; the rest waits for the next call).
    void feed(const QByteArray& bytes);
    bool isAtEnd() const { return m_atEnd; }

private:
    void readAvailable();
    void keyEvent(int code, int value);

    int m_fd;
    bool m_ownsFd;
    KeySink m_sink;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    bool m_shift = false;
    bool m_atEnd = false;
};

} // namespace cv::platform
