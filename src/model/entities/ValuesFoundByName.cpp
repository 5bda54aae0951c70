/*
 * Stores value pointers under an entity and name pair; remembering the same pair again replaces
 * its earlier pointer.
 */
#include "model/entities/ValuesFoundByName.h"

namespace cv::model
{

CBItem* ValuesFoundByName::find(const QString& entityName, const QString& name) const
{
    return m_values.value({entityName, name}, nullptr);
}

void ValuesFoundByName::remember(const QString& entityName, const QString& name, CBItem& value)
{
    m_values.insert({entityName, name}, &value);
}

} // namespace cv::model
