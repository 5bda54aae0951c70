#pragma once

#include "model/entities/CBStory.h"

#include <optional>

namespace cv::model
{

class CBComic;
class CBLookupItemComic;

// A section (story) of a comic: the collected issue's number, cover, colour and online identity.
class CBComicStory : public CBStory
{
    CV_REFLECTABLE
public:
    // A new numbered section filled from `comic` (the caller ranks and adds it); nullptr when
    // the context cannot insert one.
    static CBComicStory* createTPBStoryFromComic(const CBComic& comic, ObjectContext& context);

    void loadTransients() override;
    void unloadTransients() override;
    QStringList keyPathsNeedsObserving() const override;
    CBItem* mainParent() override;

    CBComic* Comic() const;
    std::optional<double> IssueNumber() const { return m_issueNumber; }
    const QString& IssueExtension() const { return m_issueExtension; }
    const QString& FrontCover() const { return m_frontCover; }
    const QString& TAVID() const { return m_tavId; }

    // Number and extension as the issue-number format setting joins them; nil without both.
    Value issueFull() const;
    QString frontCoverImageLocation() const;
    // "<UniqueID>_sf_<cleaned title>.jpg".
    QString generateImageFileName() const;
    bool updatedFromCover() const { return m_updatedFromCover; }
    void setUpdatedFromCover(bool updated) { m_updatedFromCover = updated; }

    // Copies into the section what it does not have yet: identity, issue, cover, texts, rating,
    // pages, colour, series, and the characters and credits when it has none.
    void updateFromComic(const CBComic& comic);
    // Stores a copy of the image file as the section's cover in the internal image folder;
    // false when nothing was stored.
    bool loadCoverFromFile(const QString& path);
    // The colour, then the story's own elements.
    void parseStory(const XmlNode& element, const CBApplicationDelegate& metadata) override;

protected:
    void didDuplicateFrom(const CBItem& source) override;

    CBComic* m_comic = nullptr;
    std::optional<double> m_issueNumber;
    QString m_issueExtension;
    QString m_frontCover;
    QString m_tavId;
    CBLookupItemComic* m_color = nullptr;
    QString m_colorString;
    bool m_updatedFromCover = false;
};

} // namespace cv::model
