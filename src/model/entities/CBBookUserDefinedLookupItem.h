#pragma once

#include "model/entities/CBUserDefinedLookupItem.h"

namespace cv::model
{

// The user-defined list value of book-like items: items link through `BaseBookCollectibles`,
// sections through `Stories`, and `Collectibles` answers both.
class CBBookUserDefinedLookupItem : public CBUserDefinedLookupItem
{
    CV_REFLECTABLE
public:
    qint64 used() const override;
    ObjectList collectibles() const override;
    void addItemsObject(Object* item) override;
    void removeItemsObject(Object* item) override;
    bool hasItemsObject(const Object* item) const override;
    // Each member goes where addItemsObject would put it (a merge moves mixed holders this way).
    void addCollectibles(const ObjectList& items);

    const ObjectSet& BaseBookCollectibles() const { return m_baseBookCollectibles; }
    const ObjectSet& Stories() const { return m_stories; }

private:
    // The relationship an object is linked through, by its kind; nullptr for anything else.
    const PropertyInfo* linkFor(const Object* item) const;
    // The same for key-value access and named operations.
    Value collectiblesValue() const;
    void addCollectiblesValue(const Value& items);

    ObjectSet m_baseBookCollectibles;
    ObjectSet m_stories;
};

} // namespace cv::model
