#pragma once

#include <QString>

#include <string>
#include <vector>

namespace cv::mainwindow
{

// A text turned once into a key whose plain comparison gives the order of
// CBString::alphaNumericCompare ("[None]" first, letters without regard to case, digit runs by
// value), so a sort compares two keys with a memory comparison instead of re-reading both texts
// character by character each time.
class AlphaNumericKey
{
public:
    explicit AlphaNumericKey(const QString& text);

    // -1, 0 or 1, as alphaNumericCompare of the two texts.
    friend int compare(const AlphaNumericKey& a, const AlphaNumericKey& b);

    // The key's first units packed into one number: two keys whose heads differ order as their
    // heads do; equal heads say nothing. "[None]" has the lowest head.
    quint64 head() const { return m_head; }

    // Dense ranks of the keys in their order (equal keys share a rank). Sorts by four units at
    // a time, reading each key's memory only where it ties with another, which is far faster
    // than comparing whole keys when many texts share a beginning ("Amazing Spider-Man 1",
    // "Amazing Spider-Man 2", ...).
    static std::vector<int> ranks(const std::vector<AlphaNumericKey>& keys);

private:
    quint64 headAt(std::size_t depth) const;

    bool m_isNone = false;
    // The first four units, packed so that most comparisons end here; a text that ends sooner is
    // padded with zeros, which never orders it wrongly against a longer one.
    quint64 m_head = 0;
    std::u16string m_units;
};

} // namespace cv::mainwindow
