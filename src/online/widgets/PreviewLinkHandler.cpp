/*
 * Turns a click in the preview into one action: a cover download, a cover search, a details fetch
 * or an address opened with the system. ResultPreview::linkAction makes the choice. A download
 * remembers its row, address and cover type in members that onDownloadFinished reads back later,
 * which is why only one may run at a time.
 */
#include "online/widgets/PreviewLinkHandler.h"

#include "foundation/CBDebugger.h"
#include "foundation/UrlOpener.h"
#include "online/CBImageDownload.h"
#include "online/CBSearchResult.h"
#include "online/OnlineEnvironment.h"
#include "online/ResultPreview.h"
#include "online/SearchTabPresenter.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// Tells onDownloadFinished which cover of the row, if any, the new file becomes.
constexpr int kNoCover = 0;
constexpr int kFrontCover = 1;
constexpr int kBackCover = 2;

} // namespace

PreviewLinkHandler::PreviewLinkHandler(SearchTabPresenter& tab, OnlineEnvironment& environment,
                                       QObject* parent)
    : QObject(parent)
    , m_tab(tab)
    , m_environment(environment)
{
}

PreviewLinkHandler::~PreviewLinkHandler() = default;

bool PreviewLinkHandler::isDownloadingCover() const
{
    // m_download stays null until the first cover is asked for.
    return m_download && m_download->isRunning();
}

QString PreviewLinkHandler::previewFolder() const
{
    return QDir(m_environment.temporaryFolder()).filePath(u"preview"_s);
}

void PreviewLinkHandler::linkClicked(const QUrl& link, const QUrl& image)
{
    switch (ResultPreview::linkAction(link, image, isDownloadingCover())) {
    case ResultPreview::LinkAction::DownloadFrontCover:
        startDownload(image, kFrontCover);
        return;
    case ResultPreview::LinkAction::DownloadBackCover:
        startDownload(image, kBackCover);
        return;
    case ResultPreview::LinkAction::DownloadCover:
    case ResultPreview::LinkAction::ShowImage:
        // Seen, not kept: the row's covers stay as they are.
        startDownload(image, kNoCover);
        return;
    case ResultPreview::LinkAction::SearchCover:
        if (CBSearchResult* selected = m_tab.selectedResult())
            emit coverSearchRequested(selected);
        return;
    case ResultPreview::LinkAction::FetchDetails:
        if (CBSearchResult* selected = m_tab.selectedResult())
            SearchTabPresenter::fetchDetails(*selected);
        return;
    case ResultPreview::LinkAction::OpenExternally:
        m_environment.urlOpener().openUrl(link);
        return;
    case ResultPreview::LinkAction::Ignore:
        return;
    }
}

void PreviewLinkHandler::performLinkAction(const LinkDecision& decision)
{
    // A decision without a parsed url still carries its target as text, which is parsed here
    // instead. No image goes along, so linkAction decides from the link alone.
    const QUrl link = decision.url.isEmpty() ? QUrl(decision.target) : decision.url;
    linkClicked(link, {});
}

void PreviewLinkHandler::startDownload(const QUrl& image, int coverType)
{
    // A click during a download is dropped; going on would overwrite the row, address and type
    // that the running download still needs.
    if (isDownloadingCover())
        return;
    // The downloader is made once and reused, so the finish signal is connected once and each
    // result is handled once.
    if (!m_download) {
        m_download = new CBImageDownload(m_environment, this);
        connect(m_download, &CBImageDownload::didFinish, this,
                &PreviewLinkHandler::onDownloadFinished);
    }
    // The row is fixed at the start because the selection may move before the file arrives. The
    // QPointer turns null if the row is deleted meanwhile.
    m_downloadRow = m_tab.selectedResult();
    m_downloadAddress = image;
    m_downloadType = coverType;
    m_download->start(image.toString(QUrl::FullyEncoded));
    emit downloadingChanged(true);
}

void PreviewLinkHandler::onDownloadFinished(const QString& filePath, ImageDownloadError error)
{
    // Sent before the outcome is looked at, so listeners leave the downloading state after a
    // failure too.
    emit downloadingChanged(false);
    if (filePath.isEmpty()) {
        CV_DEBUG(u"Preview image download failed (%1)"_s.arg(static_cast<int>(error)));
        return;
    }
    // The download has a generated name of its own; it moves under another one in the preview
    // folder, whatever the address suggested.
    QDir().mkpath(previewFolder());
    const QString destination =
        ResultPreview::coverDestination(previewFolder(), m_downloadAddress.fileName());
    // QFile::rename does not overwrite an existing file. When the move fails the downloaded file
    // is deleted, so it is not left behind, and no cover is announced.
    if (!QFile::rename(filePath, destination)) {
        QFile::remove(filePath);
        CV_DEBUG(u"Preview image could not be moved to %1"_s.arg(destination));
        return;
    }
    // With kNoCover, or when the row has gone, the file is still kept and announced; just no row
    // is changed.
    if (m_downloadRow && m_downloadType == kFrontCover)
        m_downloadRow->setLocalFrontCover(destination);
    else if (m_downloadRow && m_downloadType == kBackCover)
        m_downloadRow->setLocalBackCover(destination);
    emit coverDownloaded(destination);
}

} // namespace cv

#include "moc_PreviewLinkHandler.cpp"
