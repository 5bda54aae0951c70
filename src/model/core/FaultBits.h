#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace cv::model
{

// The "not loaded yet" bits of one object's properties, by property index. Every object of a
// large table carries them from its load (its lists and long texts are unread), and the classes
// have fewer than 128 properties: the bits then live in the object itself, with no heap block
// per loaded row. A class with more properties keeps its bits on the heap.
class FaultBits
{
public:
    FaultBits() = default;
    FaultBits(const FaultBits&) = delete;
    FaultBits& operator=(const FaultBits&) = delete;
    ~FaultBits();

    // No bit set: the usual case once an object is read, so reads test only this.
    bool none() const { return m_size == 0; }
    bool test(std::size_t index) const;
    void set(std::size_t index);
    void reset(std::size_t index);
    // Sets the bits of `words` (by property index), keeping those set before.
    void setWords(std::span<const std::uint64_t> words);

private:
    static constexpr std::size_t kInline = 2;

    bool onHeap() const { return m_capacity > kInline; }
    std::uint64_t* words() { return onHeap() ? m_heap : m_inline; }
    const std::uint64_t* words() const { return onHeap() ? m_heap : m_inline; }
    // Room for `size` words, the new ones zero.
    void growTo(std::size_t size);
    // Drops trailing zero words, so that `none` holds again once every bit is reset.
    void trim();

    union {
        std::uint64_t m_inline[kInline] = {0, 0};
        std::uint64_t* m_heap;
    };
    std::uint8_t m_size = 0; // words in use
    std::uint8_t m_capacity = kInline;
};

} // namespace cv::model
