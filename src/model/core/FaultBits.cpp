/*
 * Stores a growing set of bits in 64-bit words, two of them inline and more on the heap. Every
 * change leaves the last word in use non-zero, which is why none() can look at the size alone.
 */
#include "model/core/FaultBits.h"

#include <algorithm>
#include <stdexcept>

namespace cv::model
{

FaultBits::~FaultBits()
{
    if (onHeap())
        delete[] m_heap;
}

bool FaultBits::test(std::size_t index) const
{
    // Index 70 is bit 6 of word 1; a word past the size reads as unset.
    const std::size_t word = index / 64;
    return word < m_size && (words()[word] >> (index % 64)) & 1U;
}

void FaultBits::set(std::size_t index)
{
    const std::size_t word = index / 64;
    if (word >= m_size)
        growTo(word + 1);
    words()[word] |= std::uint64_t{1} << (index % 64);
}

void FaultBits::reset(std::size_t index)
{
    const std::size_t word = index / 64;
    if (word >= m_size)
        return;
    words()[word] &= ~(std::uint64_t{1} << (index % 64));
    trim();
}

void FaultBits::setWords(std::span<const std::uint64_t> more)
{
    if (more.size() > m_size)
        growTo(more.size());
    std::uint64_t* own = words();
    for (std::size_t i = 0; i < more.size(); ++i)
        own[i] |= more[i];
    trim();
}

void FaultBits::growTo(std::size_t size)
{
    // The size is kept in eight bits, and 255 words of 64 bits make the 16,320.
    if (size > 255)
        throw std::length_error("a class with more than 16,320 properties");
    if (size > m_capacity) {
        auto* grown = new std::uint64_t[size]();
        std::copy_n(words(), m_size, grown);
        if (onHeap())
            delete[] m_heap;
        // m_heap overlaps the inline words, so they must be copied out before this assignment.
        m_heap = grown;
        m_capacity = static_cast<std::uint8_t>(size);
    }
    std::fill(words() + m_size, words() + size, 0);
    m_size = static_cast<std::uint8_t>(size);
}

void FaultBits::trim()
{
    const std::uint64_t* own = words();
    while (m_size > 0 && own[m_size - 1] == 0)
        --m_size;
}

} // namespace cv::model
