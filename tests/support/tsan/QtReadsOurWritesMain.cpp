// Five deliberate races in which a thread of ours fills memory and Qt, on the main thread, reads it
// with no hand-over between them. Qt is not built with the thread sanitizer: it sees Qt's reads
// only where Qt goes through a C library call it intercepts (memcpy, strlen, memcmp, write). The
// suppression file must leave those reports standing, or a real race of ours behind a Qt call
// would pass unseen. Each case announces itself on stderr before it runs, so a checker can tell
// which case a report belongs to. Run it only under the thread sanitizer.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <thread>
#include <vector>

namespace
{

constexpr int kSide = 8; // of the image case: 8 x 8 pixels of 4 bytes
constexpr int kBytes = kSide * kSide * 4;

struct RaceCase {
    const char* name;
    std::function<void(const char* filled, const QString& folder)> qtReads;
};

// The writer tells the reader it is done through a relaxed flag: that orders the two in time but
// is no hand-over the sanitizer counts, so the read that follows races with the write.
void race(const RaceCase& raceCase, std::vector<char>& buffer, const QString& folder)
{
    std::fprintf(stderr, "case: %s\n", raceCase.name);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        std::memset(buffer.data(), 'a', buffer.size() - 1);
        buffer.back() = '\0';
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    raceCase.qtReads(buffer.data(), folder);
    writer.join();
}

} // namespace

int main()
{
    const QTemporaryDir folder;
    const std::vector<RaceCase> cases = {
        {"QByteArray copies the bytes",
         [](const char* filled, const QString&) { (void)QByteArray(filled, kBytes).size(); }},
        {"QByteArray measures the text",
         [](const char* filled, const QString&) { (void)QByteArray(filled).size(); }},
        {"QByteArrayView compares the bytes",
         [](const char* filled, const QString&) {
             const std::vector<char> other(kBytes, 'b');
             (void)QByteArrayView(filled, kBytes).compare(QByteArrayView(other.data(), kBytes));
         }},
        {"QFile writes the bytes",
         [](const char* filled, const QString& path) {
             QFile file(path + QStringLiteral("/written"));
             if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                 file.write(filled, kBytes);
         }},
        {"QImage copies the pixels",
         [](const char* filled, const QString&) {
             const QImage shared(reinterpret_cast<const uchar*>(filled), kSide, kSide,
                                 QImage::Format_ARGB32);
             (void)shared.copy().sizeInBytes();
         }},
    };
    // Every case races on a block of its own: the sanitizer reports one race per address.
    std::list<std::vector<char>> buffers;
    for (const RaceCase& raceCase : cases)
        race(raceCase, buffers.emplace_back(kBytes + 1), folder.path());
    std::fprintf(stderr, "cases: %zu\n", cases.size());
    return 0;
}
