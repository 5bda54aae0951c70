#include "foundation/Scrambler.h"

#include "foundation/CBBase64.h"
#include "foundation/CBDebugger.h"
#include "foundation/Compression.h"

#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace cv
{

namespace
{

constexpr int kPrefixLength = 10;
constexpr int kRotation = 6;

// The input stops at the first zero character, as the peers read it as a C string.
QByteArray utf8Input(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QString compressedBase64(const QByteArray& prefix, const QString& text)
{
    const ZlibResult compressed = compress3(utf8Input(text));
    if (!compressed.ok())
        return {};
    return CBBase64::encode(prefix + compressed.bytes);
}

// Null when the bytes are not valid UTF-8; an empty result is an empty, non-null text. A leading
// U+FEFF is kept: the sender encoded it as a character of the text, not as a byte order mark.
QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.isNull() ? QString(0, QChar()) : text;
}

QString inflatedText(const QString& base64, const QString& failureLine)
{
    const ZlibResult inflated = uncompress2(CBBase64::decode(base64));
    if (!inflated.ok()) {
        CV_DEBUG(failureLine);
        return {};
    }
    return strictUtf8(inflated.bytes);
}

} // namespace

QString mangledString(const QString& text)
{
    return mangledString(text, [] { return QRandomGenerator::global()->generate(); });
}

QString mangledString(const QString& text, const PrefixRandomSource& random)
{
    QByteArray prefix(kPrefixLength, Qt::Uninitialized);
    for (char& letter : prefix)
        letter = static_cast<char>('A' + (random() & 0x17));

    const QString encoded = compressedBase64(prefix, text);
    if (encoded.isNull())
        return {};
    return encoded.mid(kRotation) + encoded.left(kRotation);
}

QString mangledSubmitString(const QString& text)
{
    return compressedBase64({}, text);
}

QString unmangledString(const QString& reply)
{
    return inflatedText(reply, QStringLiteral("unzipping failed"));
}

QString zippedString(const QString& text)
{
    return compressedBase64({}, text);
}

QString unzippedString(const QString& zipped)
{
    return inflatedText(zipped, QStringLiteral("unzipping UDF Values XML failed"));
}

std::vector<QString> zippedStrings(std::span<const TextPieces> texts, unsigned spared)
{
    // Fewer texts are not worth a thread; the texts are taken in runs, so that the threads
    // meet on the shared counter once a run rather than once a text.
    constexpr std::size_t kFewTexts = 64;
    constexpr std::size_t kRun = 16;
    constexpr unsigned kMostThreads = 8;
    std::vector<QString> zipped(texts.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t from; (from = next.fetch_add(kRun)) < texts.size();) {
            const std::size_t to = std::min(from + kRun, texts.size());
            for (std::size_t i = from; i < to; ++i)
                zipped[i] = zippedString(texts[i].head + texts[i].rest);
        }
    };
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned threads =
        std::clamp(processors > spared ? processors - spared : 1u, 1u, kMostThreads);
    std::vector<std::jthread> helpers;
    if (texts.size() >= kFewTexts) {
        for (unsigned n = 1; n < threads; ++n) {
            // A thread the system refuses leaves its share to the others.
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    work();
    helpers.clear(); // joins them: every text is written before it is read
    return zipped;
}

} // namespace cv
