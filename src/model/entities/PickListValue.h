#pragma once

#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"

#include <QStringList>

namespace cv::model
{

template <class T>
class ClassBuilder;

// What plain and person-like pick-list values share: the display name with its article and sort
// name, two images and two addresses, the naming record ("Delegate") folded in, and the element of
// the mobile export. No class of the model itself: CBLookupItem and CBPerson each describe these
// properties (declareNaming), so the class chain the tables name stays CBLookupItem > CBItem and
// CBPerson > CBItem.
class PickListValue : public CBItem, public CBProxyLookupProtocol
{
public:
    const QString& DisplayName() const { return m_displayName; }
    // The display name of `value`, which a relationship to pick-list values links (the link
    // holds only objects of its member's class); a null text for none. Every loaded comic copies
    // sixteen of these names: read from the member, without a value made for each, and held as
    // the value's own block, so a comic keeps a pointer per name rather than a string.
    static const QString& displayNameOf(const Object* value);
    static const InternedText& sharedDisplayNameOf(const Object* value);
    const QString& The() const { return m_the; }
    const QString& SortName() const { return m_sortName; }
    const QString& Image() const { return m_image; }
    const QString& TemplateImage() const { return m_templateImage; }
    const QString& ImageUrl() const { return m_imageUrl; }
    const QString& URL() const { return m_uRL; }
    void setDisplayName(const QString& text);
    void setThe(const QString& text);
    void setSortName(const QString& text);
    void setImage(const QString& text);
    void setTemplateImage(const QString& text);

    // The text to sort and group by.
    virtual QString theSortName() const = 0;

    // Full paths of the two images; the generic folder icon stands in for a missing image.
    QString ImageProcessedPath() const;
    QString TemplateImageProcessedPath() const;
    QString defaultItemSmallIcon() const override { return ImageProcessedPath(); }

    // The value's element of the mobile export: id, display and sort name, images, and what the
    // kind adds (xmlContent); without an element name the content alone.
    QString toXML(const QString& elementName) const override;

protected:
    // The content of toXML without the enclosing element.
    virtual QString xmlContent() const;
    // Appends "<name>text</name>" with the text escaped; nothing for an empty text.
    static void appendXmlElement(QString& xml, QLatin1String name, const QString& text);
    // The leading articles of "kPreferencesTitleSort".
    QStringList articles() const;
    // The path of a stored image value: a bare name lies in the document's image folder.
    QString processedPath(const QString& stored) const;

    // Describes the shared properties on `builder` in the order of the stored columns: the display
    // name, then the kind's own name parts (`declareNameParts(builder)`), then article, sort name,
    // images and addresses; then the naming record, the derived keys and the naming operations.
    template <class T, class NameParts>
    static ClassBuilder<T>& declareNaming(ClassBuilder<T>& builder, NameParts declareNameParts);

    InternedText m_displayName;
    QString m_the;
    QString m_sortName;
    QString m_image;
    QString m_templateImage;
    QString m_imageUrl;
    QString m_uRL;
};

// The bundle image that stands for a pick-list value or person without an image of its own.
QString genericFolderIconPath();
// The path of a stored image value ("~" expanded): a bare file name lies in the image folder.
QString pickListImagePath(const QString& stored, const QString& imageFolder);

// Instantiated only where ClassBuilder is complete (the describing classes' sources).
template <class T, class NameParts>
ClassBuilder<T>& PickListValue::declareNaming(ClassBuilder<T>& builder, NameParts declareNameParts)
{
    using Text = QString T::*;
    builder.abstract()
        .attr(QStringLiteral("DisplayName"),
              static_cast<InternedText T::*>(&PickListValue::m_displayName))
        .indexed();
    declareNameParts(builder);
    return builder.attr(QStringLiteral("The"), static_cast<Text>(&PickListValue::m_the))
        .attr(QStringLiteral("SortName"), static_cast<Text>(&PickListValue::m_sortName))
        .attr(QStringLiteral("Image"), static_cast<Text>(&PickListValue::m_image))
        .attr(QStringLiteral("TemplateImage"), static_cast<Text>(&PickListValue::m_templateImage))
        .attr(QStringLiteral("ImageUrl"), static_cast<Text>(&PickListValue::m_imageUrl))
        .attr(QStringLiteral("URL"), static_cast<Text>(&PickListValue::m_uRL))
        .selfAlias(QStringLiteral("Delegate"))
        .derived(QStringLiteral("theSortName"), &T::theSortName,
                 {QStringLiteral("SortName"), QStringLiteral("DisplayName")})
        .derived(QStringLiteral("used"), &T::used)
        .derived(QStringLiteral("ImageProcessedPath"), &T::ImageProcessedPath,
                 {QStringLiteral("Image")})
        .derived(QStringLiteral("TemplateImageProcessedPath"), &T::TemplateImageProcessedPath,
                 {QStringLiteral("TemplateImage")})
        .op(QStringLiteral("updateSortName"), &T::updateSortName)
        .op(QStringLiteral("generateFieldsFromDisplayName"), &T::generateFieldsFromDisplayName)
        .op(QStringLiteral("generateDisplayNameFromFields"), &T::generateDisplayNameFromFields)
        .op(QStringLiteral("toXML:"), &T::toXML);
}

} // namespace cv::model
