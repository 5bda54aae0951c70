// Five deliberate races in which a thread of ours fills pixels and Qt Gui, on the main thread,
// reads them with no hand-over between them. Qt is not built with the thread sanitizer: it sees
// Qt's reads only where Qt calls a C library function it intercepts (memcpy, memcmp), and the
// suppression file ignores those calls (Qt's own hand-overs would bury everything else). Run
// under the sanitizer, this shows the blind spot: all five are reported without the file, none
// with it. Each case announces itself on stderr before it runs, so a report can be told apart.
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <thread>
#include <vector>

namespace
{

constexpr int kSide = 8; // pixels of 4 bytes
constexpr int kBytes = kSide * kSide * 4;

struct RaceCase {
    const char* name;
    std::function<void(const QImage& filled)> qtReads;
};

// The writer tells the reader it is done through a relaxed flag: that orders the two in time but
// is no hand-over the sanitizer counts, so the read that follows races with the write.
void race(const RaceCase& raceCase, std::vector<uchar>& pixels)
{
    std::fprintf(stderr, "case: %s\n", raceCase.name);
    std::atomic<bool> written = false;
    std::thread writer([&] {
        std::memset(pixels.data(), 0x7f, pixels.size());
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // Wraps the pixels without copying them: Qt reads them where the writer left them.
    raceCase.qtReads(QImage(pixels.data(), kSide, kSide, QImage::Format_ARGB32_Premultiplied));
    writer.join();
}

QImage blank()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

} // namespace

int main()
{
    const std::vector<RaceCase> cases = {
        {"QImage copies the pixels",
         [](const QImage& filled) { (void)filled.copy().sizeInBytes(); }},
        {"QImage copies a part line by line",
         [](const QImage& filled) { (void)filled.copy(1, 1, 4, 4).sizeInBytes(); }},
        {"QImage compares the pixels", [](const QImage& filled) { (void)(filled == blank()); }},
        {"QImage mirrors the pixels",
         [](const QImage& filled) { (void)filled.mirrored(false, true).sizeInBytes(); }},
        {"QPainter draws the pixels",
         [](const QImage& filled) {
             QImage target = blank();
             QPainter painter(&target);
             painter.setCompositionMode(QPainter::CompositionMode_Source);
             painter.drawImage(0, 0, filled);
         }},
    };
    // Every case races on a block of its own: the sanitizer reports one race per address.
    std::list<std::vector<uchar>> blocks;
    for (const RaceCase& raceCase : cases)
        race(raceCase, blocks.emplace_back(kBytes));
    std::fprintf(stderr, "cases: %zu\n", cases.size());
    return 0;
}
