#pragma once

#include <QString>

namespace cv
{

class CBSearchResult;

// Follows the downloads of a result's images and hears when its image chain has ended. The add
// pipeline implements it; the update windows will too.
class CBSearchResultProgressDelegate
{
public:
    virtual ~CBSearchResultProgressDelegate() = default;

    // The result's asynchronous image chain has ended (every chosen image fetched or skipped).
    virtual void didFinishDownloading(CBSearchResult& result) = 0;
    // The status text of the current download ("Downloading front cover...").
    virtual void setOneItemValue(const QString& value) = 0;
    // The progress of the current download, 0 to 1.
    virtual void setOneItemProgress(float progress) = 0;
    virtual void updateProgress() {}
};

// Takes the issues that a series row fetched during an add run: each is queued, then the run is
// asked to go on once.
class CBSearchResultSearchDelegate
{
public:
    virtual ~CBSearchResultSearchDelegate() = default;

    virtual void addToQueue(CBSearchResult& result) = 0;
    virtual bool addNext() = 0;
};

// What a node asks of the tab that shows it. Every operation may be left as it is: a headless
// run has no rows to redraw.
class CBSearchResultOwner
{
public:
    virtual ~CBSearchResultOwner() = default;

    virtual void reloadItem(CBSearchResult& /*result*/, bool /*clearSelection*/) {}
    virtual void setEnableSearchButton(bool /*enabled*/) {}
    virtual void showPreviewForItem(CBSearchResult& /*result*/) {}
    // The open collection already holds the issue of this online id.
    virtual bool resultExistsInDatabase(const QString& /*onlineId*/) const { return false; }
};

} // namespace cv
