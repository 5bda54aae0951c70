#pragma once

#include "online/CBImageKeyword.h"
#include "online/CBImageParam.h"
#include "online/CBSearchResultImage.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

namespace cv
{

class CBImageDownload;
class CBImageSearch;
class CBSearch;
class OnlineEnvironment;
enum class ImageDownloadError;

// The cover image search window without its widgets: the item's keywords as checkboxes and as an
// editable search text kept in step with each other, the search and its results, the full-size
// picture of the selected result, cropping, and using the picture, which writes it as shown to a
// JPEG file (filePath()) and may tell the service which picture was taken.
//
// Pictures are fetched asynchronously and only from http and https addresses. A picture that did
// not load cannot be used (canUseImage()), so a failed download never becomes a cover.
class SearchImagesController : public QObject
{
    Q_OBJECT
public:
    enum class PictureState { None, Loading, Loaded, Failed };

    static constexpr int kThumbnailSide = 160;

    explicit SearchImagesController(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~SearchImagesController() override;

    // What the opener sets before load().
    void setKeywords(const QList<CBImageKeyword>& keywords) { m_keywords = keywords; }
    QList<CBImageKeyword> keywords() const { return m_keywords; }
    void setImageParams(const QList<CBImageParam>& params) { m_imageParams = params; }
    // Without notification parameters no notification is sent.
    void setNotificationParams(const QList<CBImageParam>& params) { m_notificationParams = params; }
    void setDoNotifyServer(bool notify) { m_doNotifyServer = notify; }
    bool doNotifyServer() const { return m_doNotifyServer; }
    void setHideSearchPanel(bool hide) { m_hideSearchPanel = hide; }
    bool hideSearchPanel() const { return m_hideSearchPanel; }
    void setPoweredString(const QString& text) { m_poweredString = text; }
    QString poweredString() const { return m_poweredString; }

    // Builds the search text and the checkboxes from the keywords, and starts the search when
    // autoStart (the user's "start searching at once" setting) is on.
    void load(bool autoStart);

    // The search text; the view writes what the user types.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text) { m_searchText = text; }
    // One state per checkbox, in keyword order; empty before load().
    QList<bool> checkBoxStates() const { return m_checkStates; }
    // The user turned the checkbox of keyword `tag` on or off.
    void checkClicked(int tag, bool on);

    // The search text from the keywords checked by default.
    void setSearchString();
    // The query's keywords from the search text: known keywords keep their type, other words are
    // sent as "string".
    void generateKeywords();
    // Drops keywords without type or value and gives each one left a checkbox.
    void generateCheckBoxes();

    // Starts a search, or stops the one under way.
    void search();
    bool isSearching() const { return m_isSearching; }
    QString searchButtonTitle() const;
    // "No images found" after a search without results; empty otherwise.
    QString bottomLabel() const { return m_bottomLabel; }
    const QList<CBSearchResultImage>& currentResults() const { return m_results; }
    // The thumbnail of a result; null until it arrived (or when it failed).
    QImage thumbnail(int index) const;

    // Shows the full picture of a result; -1 clears the selection.
    void selectResult(int index);
    int currentIndex() const { return m_currentIndex; }
    PictureState pictureState() const { return m_pictureState; }
    // The picture as shown, cropped; null unless loaded.
    QImage picture() const { return m_picture; }

    // Keeps the part of the picture inside `selection` (picture coordinates, origin top left);
    // false when nothing was cropped. Crops add up: cropRect() stays in the coordinates of the
    // picture as downloaded.
    bool cropImage(const QRect& selection);
    QRect cropRect() const { return m_cropRect; }

    bool canUseImage() const;
    // Writes the picture as shown to a new JPEG file, notifies the service when asked to, and
    // asks to close the window; does nothing unless canUseImage().
    void useImage();
    // The JPEG of the used picture; empty when none was used or it could not be written.
    QString filePath() const { return m_filePath; }

    // The query, for tests and the notification.
    const CBImageSearch& currentSearch() const { return *m_search; }

signals:
    void searchStateChanged();
    void searchTextChanged();
    void resultsChanged();
    void thumbnailLoaded(int index);
    void pictureChanged();
    void progressChanged(float fraction);
    // The picture was used (or could not be written); the window closes.
    void closeRequested();

private:
    void onSearchFinished(int returnCode);
    void onPictureDownloaded(const QString& filePath, ImageDownloadError error);
    void fetchNextThumbnail();
    void onThumbnailDownloaded(const QString& filePath, ImageDownloadError error);
    void setPictureState(PictureState state);
    QString writeJpeg() const;
    void notify();

    OnlineEnvironment& m_environment;
    std::unique_ptr<CBImageSearch> m_search;
    CBImageDownload* m_pictureDownload;
    CBImageDownload* m_thumbnailDownload;
    QList<CBImageKeyword> m_keywords;
    QList<CBImageParam> m_imageParams;
    QList<CBImageParam> m_notificationParams;
    QList<bool> m_checkStates;
    QList<CBSearchResultImage> m_results;
    QList<QImage> m_thumbnails;
    int m_nextThumbnail = 0;
    QString m_searchText;
    QString m_bottomLabel;
    QString m_poweredString;
    QString m_filePath;
    QImage m_picture;
    QRect m_cropRect;
    int m_currentIndex = -1;
    PictureState m_pictureState = PictureState::None;
    bool m_isSearching = false;
    bool m_doNotifyServer = true;
    bool m_hideSearchPanel = false;
};

} // namespace cv
