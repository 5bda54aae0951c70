#pragma once

#include "model/entities/PickListValue.h"

#include <QByteArray>

namespace cv::model
{

// A pick-list value. Its naming record ("Delegate") is folded into the value itself, so
// "Delegate.DisplayName" reads `DisplayName`.
class CBLookupItem : public PickListValue
{
    CV_REFLECTABLE
public:
    // The keys the pick-list manager edits (its columns first, then the image keys) and the
    // titles of its columns.
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

    const QString& Name() const { return m_name; }
    void setName(const QString& text);

    // --- Naming ---------------------------------------------------------------------------------
    void updateSortName() override;
    // Splits a leading article (of "kPreferencesTitleSort") off the display name; without one the
    // article stays as it was.
    void generateFieldsFromDisplayName() override;
    void generateDisplayNameFromFields() override;
    // The sort name without a leading article.
    QString theSortName() const override;
    // Its first character; null when it is empty.
    QString firstLetter() const;
    // How many items use the value.
    qint64 used() const override;

    // --- Images ---------------------------------------------------------------------------------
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

protected:
    QString m_name;
};

} // namespace cv::model
