#pragma once

#include "model/entities/CBLink.h"

namespace cv::model
{

class CBComic;

// A link of a book-like item; one class for web links ("OnlineLink") and local files
// ("LocalLink"), each entity with its own rows, numbers and inverse.
class CBLinkBaseBookCollectible : public CBLink
{
    CV_REFLECTABLE
public:
    Object* collectible() const override;

protected:
    // The copy names the source's item until the caller adds it to the new item's list.
    void didDuplicateFrom(const CBItem& source) override;

private:
    CBComic* m_comic = nullptr;
};

} // namespace cv::model
