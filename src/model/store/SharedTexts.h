#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv::model
{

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
};

} // namespace cv::model
