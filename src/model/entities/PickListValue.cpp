/*
 * Resolves the image paths of a pick-list value, changes its texts and builds its export element.
 * The stored image text goes through processedPath, which fetches the image folder from the model
 * environment, to pickListImagePath, and the resulting paths go into xmlContent, which toXML wraps
 * on request. The setters hand a member pointer to assign rather than writing the field
 * themselves.
 */
#include "model/entities/PickListValue.h"

#include "foundation/EscapedStrings.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CoverPaths.h"

#include <QDir>
#include <QFileInfo>

namespace cv::model
{

QString genericFolderIconPath()
{
    return QStringLiteral(":/bundle/Images/GenericFolderIcon-16x16.png");
}

QString pickListImagePath(const QString& stored, const QString& imageFolder)
{
    const QString path = CoverPaths::expandTilde(stored);
    // A text with a directory part differs from its own file name and is returned as it is:
    // "covers/a.png" stays, while "a.png" is joined to the image folder. Without a folder the bare
    // name comes back.
    if (QFileInfo(path).fileName() != path || imageFolder.isEmpty())
        return path;
    return QDir(imageFolder).filePath(path);
}

const QString& PickListValue::displayNameOf(const Object* value)
{
    // Static because the function returns a reference, which must outlive the call when there is
    // no value.
    static const QString none;
    // The static_cast below relies on the caller passing a PickListValue; the assertion checks
    // this in debug builds only.
    Q_ASSERT(!value || dynamic_cast<const PickListValue*>(value));
    return value ? static_cast<const PickListValue*>(value)->DisplayName() : none;
}

const InternedText& PickListValue::sharedDisplayNameOf(const Object* value)
{
    static const InternedText none;
    Q_ASSERT(!value || dynamic_cast<const PickListValue*>(value));
    return value ? static_cast<const PickListValue*>(value)->m_displayName : none;
}

void PickListValue::setDisplayName(const QString& text)
{
    assign(&PickListValue::m_displayName, text);
}
void PickListValue::setThe(const QString& text)
{
    assign(&PickListValue::m_the, text);
}
void PickListValue::setSortName(const QString& text)
{
    assign(&PickListValue::m_sortName, text);
}
void PickListValue::setImage(const QString& text)
{
    assign(&PickListValue::m_image, text);
}
void PickListValue::setTemplateImage(const QString& text)
{
    assign(&PickListValue::m_templateImage, text);
}

QStringList PickListValue::articles() const
{
    return userDefault(QStringLiteral("kPreferencesTitleSort")).toStringList();
}

QString PickListValue::processedPath(const QString& stored) const
{
    const ModelEnvironment* env = environment();
    return pickListImagePath(stored, env ? env->imageFolder() : QString());
}

QString PickListValue::ImageProcessedPath() const
{
    return Image().isEmpty() ? genericFolderIconPath() : processedPath(Image());
}

QString PickListValue::TemplateImageProcessedPath() const
{
    return TemplateImage().isEmpty() ? TemplateImage() : processedPath(TemplateImage());
}

void PickListValue::appendXmlElement(QString& xml, QLatin1String name, const QString& text)
{
    // Both arguments are filled in one pass, so a "%1" inside the text is not replaced again.
    if (!text.isEmpty())
        xml += QStringLiteral("<%1>%2</%1>").arg(name, EscapedStrings::escapedXMLString(text));
}

QString PickListValue::xmlContent() const
{
    QString xml = QStringLiteral("<id>%1</id>").arg(uniqueID());
    appendXmlElement(xml, QLatin1String("displayname"), DisplayName());
    appendXmlElement(xml, QLatin1String("sortname"), theSortName());
    // Tested here because ImageProcessedPath answers the generic icon for an empty image, and that
    // path would otherwise be exported as the value's own.
    if (!Image().isEmpty())
        appendXmlElement(xml, QLatin1String("image"), ImageProcessedPath());
    appendXmlElement(xml, QLatin1String("templateimage"), TemplateImageProcessedPath());
    return xml;
}

QString PickListValue::toXML(const QString& elementName) const
{
    if (elementName.isEmpty())
        return xmlContent();
    return QStringLiteral("<%1>%2</%1>").arg(elementName, xmlContent());
}

} // namespace cv::model
