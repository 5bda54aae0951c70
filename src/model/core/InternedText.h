#pragma once

#include <QString>

#include <atomic>
#include <utility>

namespace cv::model
{

// A short text that thousands of objects hold equal copies of: the name of the pick-list value a
// comic refers to, a day, month or year of its dates. The object keeps one pointer to a block
// holding the text once; a copy shares the block. A text handed in as a QString that this thread
// stored a moment ago (the same QString data, as a load's shared texts are) finds that block
// instead of making another, so a hundred thousand comics hold eight bytes per such text, not a
// QString's twenty-four. Reads give a `const QString&` as a plain member does; nil and empty stay
// apart. Copies may go to other threads: the block counts its holders atomically.
class InternedText
{
public:
    InternedText() = default;
    InternedText(const QString& text) { set(text); }
    InternedText(const InternedText& other) noexcept
        : m_block(other.m_block)
    {
        retain(m_block);
    }
    InternedText(InternedText&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    ~InternedText() { release(m_block); }

    InternedText& operator=(const InternedText& other) noexcept
    {
        retain(other.m_block);
        release(std::exchange(m_block, other.m_block));
        return *this;
    }
    InternedText& operator=(InternedText&& other) noexcept
    {
        if (this != &other)
            release(std::exchange(m_block, std::exchange(other.m_block, nullptr)));
        return *this;
    }
    InternedText& operator=(const QString& text)
    {
        set(text);
        return *this;
    }

    const QString& text() const { return m_block ? m_block->text : nil(); }
    operator const QString&() const { return text(); }

    bool isNull() const { return !m_block; }
    bool isEmpty() const { return !m_block || m_block->text.isEmpty(); }
    void clear() { release(std::exchange(m_block, nullptr)); }
    // Whether both hold the one block of their text.
    bool sharesBlockWith(const InternedText& other) const { return m_block == other.m_block; }

private:
    struct Block {
        std::atomic<int> holders;
        QString text;
    };
    friend struct RecentBlocks;

    static const QString& nil();
    static void retain(Block* block)
    {
        if (block)
            block->holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Block* block) noexcept
    {
        if (block && block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete block;
    }
    void set(const QString& text);

    Block* m_block = nullptr;
};

inline bool operator==(const InternedText& a, const QString& b)
{
    return a.text() == b;
}
inline bool operator==(const InternedText& a, const InternedText& b)
{
    return a.sharesBlockWith(b) || a.text() == b.text();
}

} // namespace cv::model
