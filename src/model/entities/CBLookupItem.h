#pragma once

#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"

#include <QByteArray>

namespace cv::model
{

// A pick-list value. Its naming record ("Delegate") is folded into the value itself, so
// "Delegate.DisplayName" reads `DisplayName`.
class CBLookupItem : public CBItem, public CBProxyLookupProtocol
{
    CV_REFLECTABLE
public:
    // The keys the pick-list manager edits (its columns first, then the image keys) and the
    // titles of its columns.
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& DisplayName() const { return m_displayName; }
    const QString& Name() const { return m_name; }
    const QString& The() const { return m_the; }
    const QString& SortName() const { return m_sortName; }
    const QString& Image() const { return m_image; }
    const QString& TemplateImage() const { return m_templateImage; }
    const QString& ImageUrl() const { return m_imageUrl; }
    const QString& URL() const { return m_uRL; }
    void setDisplayName(const QString& text);
    void setName(const QString& text);
    void setThe(const QString& text);
    void setSortName(const QString& text);
    void setImage(const QString& text);
    void setTemplateImage(const QString& text);

    // --- Naming ---------------------------------------------------------------------------------
    void updateSortName() override;
    // Splits a leading article (of "kPreferencesTitleSort") off the display name; without one the
    // article stays as it was.
    void generateFieldsFromDisplayName() override;
    void generateDisplayNameFromFields() override;
    // The text to sort and group by: the sort name without a leading article.
    QString theSortName() const;
    // Its first character; null when it is empty.
    QString firstLetter() const;
    // How many items use the value.
    qint64 used() const override;

    // --- Images
    // ----------------------------------------------------------------------------------- Full
    // paths of the two images; the generic folder icon stands in for a missing image.
    QString ImageProcessedPath() const;
    QString TemplateImageProcessedPath() const;
    QString defaultItemSmallIcon() const override { return ImageProcessedPath(); }
    // "<UniqueID>__<source name, lower case, 25 characters, runs of other characters as _>.jpg".
    QString generateImageFileName(const QString& sourcePath) const;
    // Stores the image file as "Image" or "TemplateImage" in the image folder (or the user's own
    // folder when the settings say so); false when it cannot be read or stored.
    bool loadImageFromFile(const QString& sourcePath, const QString& property);
    // Whether a stored image value names a file this program may remove: a bare name of the image
    // folder, or a path inside the user's own image folder.
    bool canDeleteCurrentCoverAtPath(const QString& storedValue) const;
    // Box-set covers of a data model with a "Boxset" entity: "box_<UniqueID>_<f|b>_<name>.jpg".
    QString boxsetgenerateImageFileName(int tag) const;

    // The value's element of the mobile export: id, display name, sort name and images.
    QString toXML(const QString& elementName) const override;

protected:
    // The content of toXML without the enclosing element.
    QString xmlContent() const;
    QStringList articles() const;
    // The path of a stored image value: a bare name lies in the document's image folder.
    QString processedPath(const QString& stored) const;

    QString m_displayName;
    QString m_name;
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

} // namespace cv::model
