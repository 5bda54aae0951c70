/*
 * Reads one variant's name, CSS file and description path from its parsed XML; an empty
 * description path is accepted here and left for the registry's scan to refuse.
 */
#include "folders/CBTemplateSubItem.h"

#include "foundation/XmlDocument.h"

namespace cv
{

std::unique_ptr<CBTemplateSubItem>
CBTemplateSubItem::itemWithXMLDocument(const XmlDocument& document)
{
    const XmlNode top = document.documentNode();
    const QString name =
        top.selectLast(QStringLiteral("stylesheet_info/description[@language='en']")).text();
    if (name.isEmpty())
        return nullptr;
    // The constructor is private, so std::make_unique could not be used here.
    std::unique_ptr<CBTemplateSubItem> item(new CBTemplateSubItem);
    item->m_description = name;
    item->m_cssFile = top.selectLast(QStringLiteral("stylesheet_info/filename")).text();
    item->m_ctiFile = top.selectLast(QStringLiteral("stylesheet_info/templatefilename")).text();
    return item;
}

QString CBTemplateSubItem::description() const
{
    return QStringLiteral("Style: %1 CSS: %2").arg(m_description, m_cssFile);
}

} // namespace cv
