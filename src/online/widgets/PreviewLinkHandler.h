#pragma once

#include "folders/DetailsLinkHandler.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace cv
{

class CBImageDownload;
class CBSearchResult;
class OnlineEnvironment;
class SearchTabPresenter;
enum class ImageDownloadError;

// Carries out the clicks of a tab's preview page: the fetch link asks for the selected row's
// details, a click on a cover downloads it into the preview folder under a name of our own (one
// at a time) and keeps it as the row's cover, the cover search link asks for the image search
// of the selected row, and only web and mail addresses are opened with the system. A preview row
// has no local files, so nothing else is followed.
class PreviewLinkHandler : public QObject, public DetailsLinkHandler
{
    Q_OBJECT

public:
    // Both must outlive the handler.
    PreviewLinkHandler(SearchTabPresenter& tab, OnlineEnvironment& environment,
                       QObject* parent = nullptr);
    ~PreviewLinkHandler() override;

    // A click on `link` (empty when none) enclosing the image at `image` (empty when none).
    void linkClicked(const QUrl& link, const QUrl& image);
    bool isDownloadingCover() const;
    // Where clicked covers are saved: a folder of its own inside the temporary folder.
    QString previewFolder() const;

    LinkContext linkContext() const override { return {}; }
    void performLinkAction(const LinkDecision& decision) override;

signals:
    void downloadingChanged(bool downloading);
    // A clicked cover arrived; the path is inside the preview folder.
    void coverDownloaded(const QString& filePath);
    void coverSearchRequested(cv::CBSearchResult* result);

private:
    void startDownload(const QUrl& image, int coverType);
    void onDownloadFinished(const QString& filePath, ImageDownloadError error);

    SearchTabPresenter& m_tab;
    OnlineEnvironment& m_environment;
    CBImageDownload* m_download = nullptr;
    QPointer<CBSearchResult> m_downloadRow;
    QUrl m_downloadAddress;
    int m_downloadType = 0;
};

} // namespace cv
