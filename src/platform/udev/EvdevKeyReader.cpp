#include "platform/udev/EvdevKeyReader.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cv::platform
{

namespace
{

// The characters of the keys a CueCat types (Base64, digits and the dots), without and with
// Shift, on the US layout the reader assumes.
struct KeyChars {
    int code;
    char plain;
    char shifted;
};

constexpr KeyChars kKeys[] = {
    {KEY_A, 'a', 'A'},     {KEY_B, 'b', 'B'},     {KEY_C, 'c', 'C'},   {KEY_D, 'd', 'D'},
    {KEY_E, 'e', 'E'},     {KEY_F, 'f', 'F'},     {KEY_G, 'g', 'G'},   {KEY_H, 'h', 'H'},
    {KEY_I, 'i', 'I'},     {KEY_J, 'j', 'J'},     {KEY_K, 'k', 'K'},   {KEY_L, 'l', 'L'},
    {KEY_M, 'm', 'M'},     {KEY_N, 'n', 'N'},     {KEY_O, 'o', 'O'},   {KEY_P, 'p', 'P'},
    {KEY_Q, 'q', 'Q'},     {KEY_R, 'r', 'R'},     {KEY_S, 's', 'S'},   {KEY_T, 't', 'T'},
    {KEY_U, 'u', 'U'},     {KEY_V, 'v', 'V'},     {KEY_W, 'w', 'W'},   {KEY_X, 'x', 'X'},
    {KEY_Y, 'y', 'Y'},     {KEY_Z, 'z', 'Z'},     {KEY_1, '1', '!'},   {KEY_2, '2', '@'},
    {KEY_3, '3', '#'},     {KEY_4, '4', '$'},     {KEY_5, '5', '%'},   {KEY_6, '6', '^'},
    {KEY_7, '7', '&'},     {KEY_8, '8', '*'},     {KEY_9, '9', '('},   {KEY_0, '0', ')'},
    {KEY_MINUS, '-', '_'}, {KEY_EQUAL, '=', '+'}, {KEY_DOT, '.', '>'}, {KEY_SLASH, '/', '?'},
    {KEY_COMMA, ',', '<'}, {KEY_SPACE, ' ', ' '},
};

QString charactersOf(int code, bool shift)
{
    for (const KeyChars& key : kKeys) {
        if (key.code == code)
            return QString(QLatin1Char(shift ? key.shifted : key.plain));
    }
    return {};
}

// Whether `event` can be a record the kernel wrote: its microseconds below a second, a known
// type, and for keys and synchronisation the codes and values they take. A record read out of
// step almost never passes.
bool isPlausible(const input_event& event)
{
    if (event.input_event_usec < 0 || event.input_event_usec >= 1000000 || event.type > EV_MAX)
        return false;
    switch (event.type) {
    case EV_KEY:
        return event.code <= KEY_MAX && event.value >= 0 && event.value <= 2;
    case EV_SYN:
        return event.code <= SYN_MAX && event.value == 0;
    default:
        return true;
    }
}

} // namespace

EvdevKeyReader::EvdevKeyReader(int fd, bool ownsFd, KeySink sink, QObject* parent)
    : QObject(parent)
    , m_fd(fd)
    , m_ownsFd(ownsFd)
    , m_sink(std::move(sink))
    , m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &EvdevKeyReader::readAvailable);
}

EvdevKeyReader::~EvdevKeyReader()
{
    m_notifier.reset();
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<EvdevKeyReader> EvdevKeyReader::openDevice(const QString& node, bool grab,
                                                           KeySink sink)
{
    const int fd = ::open(node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (grab && ::ioctl(fd, EVIOCGRAB, 1) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<EvdevKeyReader>(fd, true, std::move(sink));
}

void EvdevKeyReader::readAvailable()
{
    char buffer[64 * sizeof(input_event)];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got > 0) {
            feed(QByteArray(buffer, static_cast<qsizetype>(got)));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The device went (or the writer closed the pipe): nothing more will come.
            m_atEnd = true;
            m_notifier->setEnabled(false);
        }
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

void EvdevKeyReader::feed(const QByteArray& bytes)
{
    m_pending.append(bytes);
    constexpr qsizetype kRecord = sizeof(input_event);
    qsizetype offset = 0;
    while (m_pending.size() - offset >= kRecord) {
        input_event event;
        std::memcpy(&event, m_pending.constData() + offset, sizeof event);
        if (!isPlausible(event)) {
            // Stray bytes shifted the stream: read on from the next byte until a record starts
            // again, rather than reading every later record out of step.
            ++offset;
            continue;
        }
        offset += kRecord;
        if (event.type == EV_KEY)
            keyEvent(event.code, event.value);
    }
    m_pending.remove(0, offset);
}

void EvdevKeyReader::keyEvent(int code, int value)
{
    using Kind = scanners::ScannerKey::Kind;
    // 1 press, 2 auto-repeat (another press), 0 release.
    const Kind kind = value == 0 ? Kind::KeyUp : Kind::KeyDown;
    if (code == KEY_LEFTSHIFT || code == KEY_RIGHTSHIFT) {
        m_shift = value != 0;
        if (m_sink)
            m_sink({Kind::ModifiersChanged, 0, {}});
        return;
    }
    int keyCode = 0;
    if (code == KEY_F10)
        keyCode = scanners::ScannerKey::kF10;
    else if (code == KEY_ENTER || code == KEY_KPENTER)
        keyCode = scanners::ScannerKey::kReturn;
    if (m_sink)
        m_sink({kind, keyCode, keyCode ? QString() : charactersOf(code, m_shift)});
}

} // namespace cv::platform

#include "moc_EvdevKeyReader.cpp"
