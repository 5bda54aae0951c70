/*
 * Compares two values as a row shows them: in a box, 1 equals 2.
 */
#include "editing/ShownValues.h"

namespace cv::ShownValues
{

bool differ(const FieldRow& row, const model::Value& a, const model::Value& b)
{
    if (row.load == LoadRule::Box)
        return (a.toInt() != 0) != (b.toInt() != 0);
    return !(a == b);
}

} // namespace cv::ShownValues
