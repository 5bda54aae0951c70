/*
 * Turns a cover address from a details reply into a picture file on disk. coverAddress() picks the
 * address, start() remembers it and passes it to the downloader, and onFinished() moves the
 * temporary file into the preview folder and reports finished or failed. Moved files are noted in
 * m_saved, from which the destructor deletes them.
 */
#include "online/LinkCoverDownload.h"

#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "online/CBImageDownload.h"
#include "online/CBSearchResultComic.h"
#include "online/OnlineAddress.h"
#include "online/ResultPreview.h"

#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv
{

LinkCoverDownload::LinkCoverDownload(OnlineEnvironment& environment, QString previewFolder,
                                     QObject* parent)
    : QObject(parent)
    , m_download(new CBImageDownload(environment, this))
    , m_previewFolder(std::move(previewFolder))
{
    connect(m_download, &CBImageDownload::didFinish, this,
            [this](const QString& path, ImageDownloadError) { onFinished(path); });
}

LinkCoverDownload::~LinkCoverDownload()
{
    m_download->stop();
    for (const QString& path : std::as_const(m_saved))
        QFile::remove(path);
}

QString LinkCoverDownload::coverAddress(const QString& detailXML, int coverType)
{
    const XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.ok())
        return {};
    // Cover type 2 reads the coverback element and any other value coverfront, so 3 also gives the
    // front. With several matches the last one counts.
    const XmlNode node = parsed.document->documentNode().selectLast(
        QString::fromLatin1(CBSearchResultComic::kItemXPath) +
        (coverType == 2 ? u"/coverback"_s : u"/coverfront"_s));
    const QString address = node ? node.text().trimmed() : QString();
    return OnlineAddress::isWebAddress(QUrl(address)) ? address : QString();
}

void LinkCoverDownload::start(const QString& address)
{
    if (isRunning())
        return;
    // Kept for onFinished(), which names the file from it; the check above stops a second call
    // from changing it mid-download.
    m_address = address;
    m_download->start(address);
}

bool LinkCoverDownload::isRunning() const
{
    return m_download->isRunning();
}

void LinkCoverDownload::onFinished(const QString& temporaryPath)
{
    if (temporaryPath.isEmpty()) {
        CV_DEBUG(u"Preview image download failed!"_s);
        emit failed();
        return;
    }
    // The address's last segment only lends its extension to a name of our own.
    const QString destination =
        ResultPreview::coverDestination(m_previewFolder, QUrl(m_address).fileName());
    // QFile::rename does not overwrite, so a destination that already exists also ends as failed.
    if (!QFile::rename(temporaryPath, destination)) {
        QFile::remove(temporaryPath);
        CV_DEBUG(u"Preview image download failed!"_s);
        emit failed();
        return;
    }
    m_saved.append(destination);
    emit finished(destination);
}

} // namespace cv

#include "moc_LinkCoverDownload.cpp"
