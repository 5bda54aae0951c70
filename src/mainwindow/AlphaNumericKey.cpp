#include "mainwindow/AlphaNumericKey.h"

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

// Every digit run opens with the unit a digit compares as against a letter, so runs and letters
// order as in the text comparison; then the run's length without leading zeros (two units) and
// its digit values, which order runs by value.
constexpr char16_t kDigitMarker = u'0';

void appendNumber(std::u16string& units, const QString& text, qsizetype& i)
{
    while (i < text.size() && text[i].digitValue() == 0)
        ++i;
    qsizetype end = i;
    while (end < text.size() && text[end].isDigit())
        ++end;
    const auto length = quint32(end - i);
    units.push_back(kDigitMarker);
    units.push_back(char16_t(length >> 16));
    units.push_back(char16_t(length & 0xFFFF));
    for (; i < end; ++i)
        units.push_back(char16_t(text[i].digitValue()));
}

} // namespace

AlphaNumericKey::AlphaNumericKey(const QString& text)
    : m_isNone(text == QLatin1StringView("[None]"))
{
    if (m_isNone)
        return;
    m_units.reserve(std::size_t(text.size()) + 4);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isDigit()) {
            appendNumber(m_units, text, i);
        } else {
            m_units.push_back(text[i].toCaseFolded().unicode());
            ++i;
        }
    }
    m_head = headAt(0);
}

quint64 AlphaNumericKey::headAt(std::size_t depth) const
{
    quint64 head = 0;
    for (std::size_t u = depth; u < depth + 4; ++u)
        head = (head << 16) | (u < m_units.size() ? m_units[u] : 0);
    return head;
}

std::vector<int> AlphaNumericKey::ranks(const std::vector<AlphaNumericKey>& keys)
{
    struct Entry {
        quint64 head;
        // Units left from this depth on, 5 meaning "more than the head holds".
        quint32 rest;
        quint32 index;
    };
    struct Range {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };
    std::vector<int> result(keys.size());
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    bool anyNone = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].m_isNone) {
            result[i] = 0;
            anyNone = true;
        } else {
            entries.push_back({0, 0, quint32(i)});
        }
    }
    int nextRank = anyNone ? 1 : 0;

    // Depth first, leftmost range first, so settled runs get their ranks in order.
    constexpr std::size_t kSettled = std::size_t(-1);
    std::vector<Range> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        if (range.depth == kSettled) {
            for (std::size_t e = range.begin; e < range.end; ++e)
                result[entries[e].index] = nextRank;
            ++nextRank;
            continue;
        }
        for (std::size_t e = range.begin; e < range.end; ++e) {
            const AlphaNumericKey& key = keys[entries[e].index];
            const std::size_t size = key.m_units.size();
            entries[e].head = key.headAt(range.depth);
            entries[e].rest =
                quint32(size > range.depth ? std::min<std::size_t>(size - range.depth, 5) : 0);
        }
        const auto less = [](const Entry& a, const Entry& b) {
            return a.head != b.head ? a.head < b.head : a.rest < b.rest;
        };
        std::sort(entries.begin() + qsizetype(range.begin), entries.begin() + qsizetype(range.end),
                  less);
        std::vector<Range> deeper;
        for (std::size_t first = range.begin; first < range.end;) {
            std::size_t last = first + 1;
            while (last < range.end && !less(entries[first], entries[last]))
                ++last;
            if (last - first > 1 && entries[first].rest == 5) {
                deeper.push_back({first, last, range.depth + 4});
            } else {
                // Keys that end within this head, or a key alone: settled.
                deeper.push_back({first, last, kSettled});
            }
            first = last;
        }
        pending.insert(pending.end(), deeper.rbegin(), deeper.rend());
    }
    return result;
}

int compare(const AlphaNumericKey& a, const AlphaNumericKey& b)
{
    if (a.m_isNone || b.m_isNone)
        return int(b.m_isNone) - int(a.m_isNone);
    if (a.m_head != b.m_head)
        return a.m_head < b.m_head ? -1 : 1;
    const int order = a.m_units.compare(b.m_units);
    return (order > 0) - (order < 0);
}

} // namespace cv::mainwindow
