#pragma once

#include "model/core/Reflectable.h"

namespace cv::model
{

// An item's publication date (falling back to its release date) as one record of the mobile
// export. A plain object: it reads the date parts of the item it is given ("PublicationDay",
// "PublicationMonth", "PublicationYear", "ReleaseDay", ...), which must outlive it.
class CBPublicationDate : public Reflectable
{
    CV_REFLECTABLE
public:
    CBPublicationDate() = default;
    explicit CBPublicationDate(const Reflectable* comic)
        : m_comic(comic)
    {
    }

    const Reflectable* comic() const { return m_comic; }
    void setComic(const Reflectable* comic) { m_comic = comic; }

    // Day, month and year elements and the date text ("7 march 1985"); empty without an item.
    QString toXML(const QString& elementName) const;

private:
    const Reflectable* m_comic = nullptr;
};

} // namespace cv::model
