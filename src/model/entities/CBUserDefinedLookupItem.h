#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A value of a user-defined pick list or checkbox list, shared by every item and section that
// chose it. `FieldMetaKey` names its field: values of different fields never mix, even with
// equal names. The product's subclass holds the links; this level links nothing.
class CBUserDefinedLookupItem : public CBPerson
{
    CV_REFLECTABLE
public:
    const QString& FieldMetaKey() const { return m_fieldMetaKey; }
    void setFieldMetaKey(const QString& metaKey);

    // How many items and sections chose the value.
    virtual qint64 used() const { return 0; }
    // Links an item or section to the value; anything else is ignored.
    virtual void addItemsObject(Object* item) {}
    virtual void removeItemsObject(Object* item) {}
    virtual bool hasItemsObject(const Object* item) const { return false; }

protected:
    QString m_fieldMetaKey;
};

} // namespace cv::model
