#include "model/store/SharedTexts.h"

#include "model/core/ObjectArena.h"
#include "model/store/SqliteStatement.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace cv::model
{

namespace
{

// Texts up to this many bytes are shared; longer ones (titles, plots) are rarely equal, and their
// bytes no longer fit the two words of a key.
constexpr int kLongestShared = 15;
// A column is judged after this many lookups: when fewer than a quarter found a text decoded
// before, its texts are decoded on their own from then on.
constexpr int kTrialLookups = 512;
constexpr std::size_t kFirstSlots = 256;
// Kept texts are copied into chunks of this size; a text of more than a quarter of it gets its
// own, so little of a chunk goes unused.
constexpr std::size_t kKeptChunk = std::size_t{64} << 10;

std::size_t hashOf(std::uint64_t low, std::uint64_t high)
{
    std::uint64_t h = low * 0x9E3779B97F4A7C15ULL + high;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return std::size_t(h);
}

} // namespace

SharedTexts::ColumnUse& SharedTexts::use(int column)
{
    if (size_t(column) >= m_columns.size())
        m_columns.resize(size_t(column) + 1);
    return m_columns[size_t(column)];
}

SharedTexts::Slot& SharedTexts::slotFor(const Key& key)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hashOf(key.low, key.high) & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.key.high == 0 || slot.key == key)
            return slot;
    }
}

void SharedTexts::grow()
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.size() * 2));
    for (Slot& slot : old) {
        if (slot.key.high != 0)
            slotFor(slot.key) = std::move(slot);
    }
}

QString SharedTexts::text(const SqliteStatement& statement, int column)
{
    sqlite3_stmt* handle = statement.handle();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    if (!data)
        return QString();
    const int bytes = sqlite3_column_bytes(handle, column);
    ColumnUse& counts = use(column);
    if (bytes == 0 || bytes > kLongestShared || !counts.shared)
        return statement.text(column);
    char padded[16] = {};
    std::memcpy(padded, data, size_t(bytes));
    padded[15] = char(bytes);
    Key key;
    std::memcpy(&key.low, padded, 8);
    std::memcpy(&key.high, padded + 8, 8);
    ++counts.lookups;
    if (m_slots.empty())
        m_slots.resize(kFirstSlots);
    Slot* slot = &slotFor(key);
    if (slot->key.high != 0) {
        ++counts.found;
        return slot->text;
    }
    if (counts.lookups >= kTrialLookups && counts.found * 4 < counts.lookups)
        counts.shared = false;
    QString decoded = statement.text(column);
    if (2 * (m_used + 1) > m_slots.size()) {
        grow();
        slot = &slotFor(key);
    }
    slot->key = key;
    slot->text = decoded;
    ++m_used;
    return decoded;
}

const char* SharedTexts::keepUtf8(const SqliteStatement& statement, int column, ObjectArena& arena)
{
    sqlite3_stmt* handle = statement.handle();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    if (!data)
        return nullptr;
    const int bytes = sqlite3_column_bytes(handle, column);
    if (bytes <= 0)
        return nullptr;
    const std::size_t needed = sizeof bytes + std::size_t(bytes);
    char* kept = nullptr;
    if (needed > kKeptChunk / 4) {
        kept = arena.keepBytes(needed);
    } else {
        if (m_keptIn != &arena || m_keptLeft < needed) {
            m_keptIn = &arena;
            m_keptNext = arena.keepBytes(kKeptChunk);
            m_keptLeft = kKeptChunk;
        }
        kept = m_keptNext;
        m_keptNext += needed;
        m_keptLeft -= needed;
    }
    std::memcpy(kept, &bytes, sizeof bytes);
    std::memcpy(kept + sizeof bytes, data, std::size_t(bytes));
    return kept;
}

} // namespace cv::model
