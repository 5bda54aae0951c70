#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv::model
{

class ObjectArena;
class SqliteStatement;

// The short texts one whole-table load reads, each distinct text decoded once and then shared
// (QString is implicitly shared): a hundred thousand rows hold a few dozen years, months, days,
// formats and flags, not a hundred thousand copies of each. A column whose texts turn out to be
// mostly distinct (numbers, codes) stops being looked up. Lives only as long as the load.
class SharedTexts
{
public:
    // The text of the column, NULL as a null QString and '' as an empty one.
    QString text(const SqliteStatement& statement, int column);
    // The column's UTF-8 bytes, kept in `arena` for a DeferredText member of an object made
    // there (see DeferredText::keepUtf8); null for NULL and '', which the caller reads as texts.
    // Copied in chunks: a text costs no heap block and no lock of the arena of its own.
    const char* keepUtf8(const SqliteStatement& statement, int column, ObjectArena& arena);

private:
    // A short text's bytes as two words, zero-padded, its length in the last byte: a load looks
    // up a dozen texts per row, and comparing and hashing two words costs a fraction of a string.
    struct Key {
        std::uint64_t low = 0;
        std::uint64_t high = 0; // never 0 for a stored text: its length is at least 1
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        QString text;
    };
    struct ColumnUse {
        int lookups = 0;
        int found = 0;
        bool shared = true;
    };
    ColumnUse& use(int column);
    // The slot holding `key`, or the free slot where it goes.
    Slot& slotFor(const Key& key);
    void grow();

    // Open addressing, a power of two long, at most half full.
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::vector<ColumnUse> m_columns;
    // What is left of the chunk kept texts are copied into, and its arena.
    ObjectArena* m_keptIn = nullptr;
    char* m_keptNext = nullptr;
    std::size_t m_keptLeft = 0;
};

} // namespace cv::model
