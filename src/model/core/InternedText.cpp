#include "model/core/InternedText.h"

#include <array>
#include <cstdint>

namespace cv::model
{

namespace
{

// Longer texts are seldom repeated, and a block the table below keeps alive should stay small.
constexpr qsizetype kLongestRemembered = 64;
constexpr std::size_t kRememberedBlocks = 1024; // a power of two

} // namespace

// The blocks this thread made last, one per slot by the address of their QString data: the
// same data handed in again (a load's shared text for its hundredth comic) finds its block. Each
// remembered block keeps its QString data alive, so an address found here cannot have been
// reused for other characters.
struct RecentBlocks {
    std::array<InternedText::Block*, kRememberedBlocks> blocks{};

    ~RecentBlocks()
    {
        for (InternedText::Block* block : blocks)
            InternedText::release(block);
    }

    static std::size_t slotOf(const void* data)
    {
        auto h = std::uint64_t(reinterpret_cast<std::uintptr_t>(data));
        h *= 0x9E3779B97F4A7C15ULL;
        return std::size_t(h >> 54) & (kRememberedBlocks - 1);
    }
};

const QString& InternedText::nil()
{
    static const QString none;
    return none;
}

void InternedText::set(const QString& text)
{
    if (text.isNull()) {
        clear();
        return;
    }
    if (m_block && m_block->text.constData() == text.constData() &&
        m_block->text.size() == text.size())
        return; // the very text held already
    // Literal data (no shared header) is neither counted nor freed, so its address says nothing
    // about its lifetime: such a text gets a block of its own.
    const bool remembered = text.size() <= kLongestRemembered && text.data_ptr().isMutable();
    if (!remembered) {
        release(std::exchange(m_block, new Block{{1}, text}));
        return;
    }
    thread_local RecentBlocks recent;
    Block*& slot = recent.blocks[RecentBlocks::slotOf(text.constData())];
    if (slot && slot->text.constData() == text.constData() && slot->text.size() == text.size()) {
        retain(slot);
        release(std::exchange(m_block, slot));
        return;
    }
    // One holder here, one in the table.
    Block* made = new Block{{2}, text};
    release(std::exchange(slot, made));
    release(std::exchange(m_block, made));
}

} // namespace cv::model
