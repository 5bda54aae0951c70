#pragma once

#include <QtGlobal>

namespace cv::model
{

// What the pick-list manager asks of every pick-list value and person alike: deriving the sort
// name, splitting a typed display name into its parts, joining the parts again, and how many
// objects use the value. Each adopting class also offers the class operations editLookupKeys()
// and editLookupColumns(): the keys the manager edits and the titles of its columns.
class CBProxyLookupProtocol
{
public:
    virtual ~CBProxyLookupProtocol() = default;
    virtual void updateSortName() = 0;
    virtual void generateFieldsFromDisplayName() = 0;
    virtual void generateDisplayNameFromFields() = 0;
    virtual qint64 used() const = 0;
};

} // namespace cv::model
