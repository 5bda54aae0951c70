#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A link to a web page or a local file, ranked within its item (1 for the first). The type
// number says what it points to; web links are of type 4 ("URL").
class CBLink : public CBItem
{
    CV_REFLECTABLE
public:
    // The name of a type number; "Other" for anything outside 1 to 9.
    static QString typeIDString(qint64 typeID);
    // The number of a type name, compared exactly; 0 for an unknown name.
    static qint64 TypeIDFromString(const QString& name);

    const QString& URL() const { return m_uRL; }
    const QString& Description() const { return m_description; }
    qint64 TypeID() const { return m_typeID; }
    qint64 Rank() const { return m_rank; }
    void setURL(const QString& url);
    void setDescription(const QString& text);
    void setTypeID(qint64 typeID);
    void setRank(qint64 rank);

    QString TypeIDString() const { return typeIDString(m_typeID); }
    // The description of the kind of file the link names ("File not exists" for a missing file);
    // empty without a URL.
    QString Type() const;
    // The icon of the URL's file type (a theme icon name); empty without a URL.
    QString Icon() const;
    QString description() const;
    // Links have no sort name.
    void updateSortName() {}

private:
    QString m_uRL;
    QString m_description;
    qint64 m_typeID = 0;
    qint64 m_rank = 0;
};

} // namespace cv::model
