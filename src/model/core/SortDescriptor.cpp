/*
 * Orders objects by the values their key paths give. compareBy asks each descriptor in turn and
 * stops at the first that tells the objects apart. A descriptor evaluates its path on both
 * objects, has compareValues order the results, and then applies its direction. compareValues
 * ranks by kind first, so the comparison within a kind only meets values of equal rank.
 */
#include "model/core/SortDescriptor.h"

#include "foundation/CBString.h"
#include "model/core/Reflectable.h"
#include "model/core/Value.h"

#include <cmath>
#include <functional>

namespace cv::model
{
namespace
{

// Kinds in the order mixed values sort; nil first.
int kindRank(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Nil:
        return 0;
    case Value::Type::Bool:
    // Booleans and numbers share a rank and so compare by value, while the number 10 against the
    // text "9" is 1 against 2 and sorts first.
    case Value::Type::Int:
    case Value::Type::Double:
        return 1;
    case Value::Type::String:
        return 2;
    case Value::Type::DateTime:
        return 3;
    case Value::Type::Object:
        return 4;
    case Value::Type::Objects:
    case Value::Type::Values:
        return 5;
    case Value::Type::Other:
        return 6;
    }
    return 7;
}

template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareTexts(const QString& a, const QString& b, Comparator comparator)
{
    switch (comparator) {
    case Comparator::Compare:
        // Only the sign of the library's result has meaning, so comparing it with 0 reduces it: 5
        // becomes 1.
        return threeWay(QString::compare(a, b, Qt::CaseSensitive), 0);
    case Comparator::CaseInsensitiveCompare:
        return threeWay(QString::compare(a, b, Qt::CaseInsensitive), 0);
    case Comparator::AlphaNumericCompare:
        return threeWay(CBString::alphaNumericCompare(a, b), 0);
    }
    return 0;
}

} // namespace

int compareValues(const Value& a, const Value& b, Comparator comparator)
{
    const int ra = kindRank(a);
    const int rb = kindRank(b);
    if (ra != rb)
        return threeWay(ra, rb);
    switch (ra) {
    case 1:
        return compareNumbers(a, b);
    case 2:
        return compareTexts(a.stringRef(), b.stringRef(), comparator);
    case 3:
        // Milliseconds since the epoch make equal instants tie even when their time zones differ.
        return threeWay(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case 4: {
        // Objects have no order of their own; identity gives a consistent one for the run.
        const std::less<const Reflectable*> less;
        return less(a.toObject(), b.toObject()) ? -1 : (less(b.toObject(), a.toObject()) ? 1 : 0);
    }
    case 5:
        // Collections compare by size alone, so two lists of three tie whatever they hold.
        return threeWay(a.count(), b.count());
    case 6:
        return compareTexts(a.toString(), b.toString(), Comparator::Compare);
    // Two nils have rank 0 and end here as equal.
    default:
        return 0;
    }
}

SortDescriptor::SortDescriptor(QStringView keyPath, bool ascending, Comparator comparator)
    : m_keyPath(keyPath)
    , m_ascending(ascending)
    , m_comparator(comparator)
{
}

std::optional<Comparator> SortDescriptor::comparatorNamed(QStringView selector)
{
    if (selector == u"compare:")
        return Comparator::Compare;
    if (selector == u"caseInsensitiveCompare:")
        return Comparator::CaseInsensitiveCompare;
    if (selector == u"alphaNumericCompare:")
        return Comparator::AlphaNumericCompare;
    return std::nullopt;
}

int SortDescriptor::compare(const Reflectable& a, const Reflectable& b) const
{
    const int order = compareValues(m_keyPath.evaluate(a), m_keyPath.evaluate(b), m_comparator);
    // Negating reverses the kind order too, so nil comes last when descending.
    return m_ascending ? order : -order;
}

int compareBy(const SortDescriptors& descriptors, const Reflectable& a, const Reflectable& b)
{
    for (const SortDescriptor& d : descriptors)
        if (const int order = d.compare(a, b))
            return order;
    return 0;
}

} // namespace cv::model
