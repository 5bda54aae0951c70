#include "model/entities/ValuesFoundByName.h"

namespace cv::model
{
namespace
{

// No entity name holds a line feed: the pair cannot be read two ways.
QString keyOf(const QString& entityName, const QString& name)
{
    return entityName + u'\n' + name;
}

} // namespace

CBItem* ValuesFoundByName::find(const QString& entityName, const QString& name) const
{
    return m_values.value(keyOf(entityName, name), nullptr);
}

void ValuesFoundByName::remember(const QString& entityName, const QString& name, CBItem& value)
{
    m_values.insert(keyOf(entityName, name), &value);
}

} // namespace cv::model
