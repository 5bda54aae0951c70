#pragma once

#include "model/core/KeyPath.h"
#include "model/core/ValueFwd.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace cv::model
{

class Reflectable;

// The comparisons a sort descriptor names by selector. Each is a strict weak ordering over all
// values, nil and mixed types included, so std::sort with it is safe.
enum class Comparator : std::uint8_t {
    Compare,                // "compare:": numbers by value, texts literally, dates by time
    CaseInsensitiveCompare, // "caseInsensitiveCompare:"
    AlphaNumericCompare,    // "alphaNumericCompare:": "[None]" first, case-insensitive, numeric
};

// -1, 0 or 1. Nil sorts before everything; values of different kinds order by kind (numbers,
// texts, dates, objects, others) so the order stays total.
int compareValues(const Value& a, const Value& b, Comparator comparator);

// Sorting by a key path, a direction and a named comparator.
class SortDescriptor
{
public:
    SortDescriptor() = default;
    SortDescriptor(QStringView keyPath, bool ascending = true,
                   Comparator comparator = Comparator::Compare);
    // The comparator of a selector text ("compare:", "caseInsensitiveCompare:",
    // "alphaNumericCompare:"); nullopt for an unknown one.
    static std::optional<Comparator> comparatorNamed(QStringView selector);

    const KeyPath& keyPath() const { return m_keyPath; }
    bool ascending() const { return m_ascending; }
    Comparator comparator() const { return m_comparator; }

    int compare(const Reflectable& a, const Reflectable& b) const;

private:
    KeyPath m_keyPath;
    bool m_ascending = true;
    Comparator m_comparator = Comparator::Compare;
};

using SortDescriptors = std::vector<SortDescriptor>;

// Orders by each descriptor in turn; -1, 0 or 1.
int compareBy(const SortDescriptors& descriptors, const Reflectable& a, const Reflectable& b);

} // namespace cv::model
