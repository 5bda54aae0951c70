/*
 * Turns a parsed template description into an object and gathers its style variants beneath it.
 * The factory copies the texts it needs, so the item does not depend on the document afterwards.
 * Variants arrive later through addSubItem, which ties them to this item, and are then looked up
 * by wildcard in the order they were added.
 */
#include "folders/CBTemplateItem.h"

#include "foundation/XmlDocument.h"

#include <QRegularExpression>
#include <QStringList>

namespace cv
{

namespace
{

// Only "*" and "?" are special; everything else, brackets included, matches itself.
QRegularExpression wildcardExpression(const QString& pattern)
{
    QString expression;
    for (const QChar character : pattern) {
        if (character == u'*')
            expression += QStringLiteral(".*");
        else if (character == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(character));
    }
    // Anchoring makes the pattern cover the whole name: "Blue*" becomes "Blue.*", which matches
    // "blue wide" but not "Dark Blue".
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

std::unique_ptr<CBTemplateItem> CBTemplateItem::itemWithXMLDocument(const XmlDocument& document)
{
    const XmlNode top = document.documentNode();
    const QString name =
        top.selectLast(QStringLiteral("template_info/description[@language='en']")).text();
    if (name.isEmpty())
        return nullptr;
    std::unique_ptr<CBTemplateItem> item(new CBTemplateItem);
    item->m_description = name;
    item->m_itemType = top.selectLast(QStringLiteral("template_info/template_type")).text();
    item->m_xslFile = top.selectLast(QStringLiteral("template_info/filename")).text();
    // Only the exact text "yes" turns a flag on; "Yes" or "true" leaves it off.
    item->m_supportThumbnails =
        top.selectLast(QStringLiteral("template_info/supports_thumbnails")).text() == u"yes";
    item->m_supportImages =
        top.selectLast(QStringLiteral("template_info/supports_images")).text() == u"yes";
    return item;
}

void CBTemplateItem::addSubItem(std::unique_ptr<CBTemplateSubItem> variant)
{
    if (!variant)
        return;
    // The variant keeps a plain pointer back; it stays valid because items cannot be copied or
    // moved and own their variants.
    variant->setParent(this);
    m_subItems.push_back(std::move(variant));
}

const CBTemplateSubItem* CBTemplateItem::itemWithDescription(const QString& pattern) const
{
    const QRegularExpression expression = wildcardExpression(pattern);
    const CBTemplateSubItem* found = nullptr;
    for (const auto& variant : m_subItems) {
        if (expression.match(variant->defaultDescription()).hasMatch())
            found = variant.get();
    }
    return found;
}

QString CBTemplateItem::description() const
{
    QStringList variants;
    for (const auto& variant : m_subItems)
        variants.append(variant->description());
    // The four-argument arg() substitutes in one pass, so a "%1" inside a template name is not
    // taken for a placeholder.
    return QStringLiteral("Style: %1 XSL: %2 Type: %3\n%4")
        .arg(m_description, m_xslFile, m_itemType, variants.join(u'\n'));
}

} // namespace cv
