#include "mainwindow/list/SortKeyReader.h"

#include "model/core/Reflectable.h"

namespace cv::mainwindow
{

SortKeyReader::SortKeyReader(const model::KeyPath& path)
    : m_path(path)
{
    const QString& text = path.toString();
    const qsizetype dot = text.lastIndexOf(u'.');
    // A count applies to the whole path, so a path holding one is read as it is.
    if (dot <= 0 || text.contains(u'@'))
        return;
    m_owner = model::KeyPath(QStringView(text).left(dot));
    m_last = model::KeyPath(QStringView(text).mid(dot + 1));
}

model::Value SortKeyReader::read(const model::Reflectable& row)
{
    if (m_owner.isEmpty() || m_last.isEmpty())
        return m_path.evaluate(row);
    const model::Value owner = m_owner.evaluate(row);
    if (owner.isNil())
        return {}; // a hop through nil reads nil
    const model::Reflectable* object = owner.toObject();
    if (!object)
        return m_path.evaluate(row); // a to-many hop flattens: read as the whole path does
    auto known = m_byOwner.constFind(object);
    if (known == m_byOwner.cend())
        known = m_byOwner.insert(object, m_last.evaluate(*object));
    return *known;
}

} // namespace cv::mainwindow
