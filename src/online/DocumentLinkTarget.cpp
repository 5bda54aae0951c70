#include "online/DocumentLinkTarget.h"

#include "document/UserDefaults.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/ComicReplyReader.h"
#include "online/LinkUpdateCovers.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{
Q_LOGGING_CATEGORY(lcLink, "cv.online.link")
}

DocumentLinkTarget::DocumentLinkTarget(model::Context& context,
                                       const CBApplicationDelegate& metadata,
                                       const document::UserDefaults& defaults,
                                       OnlineEnvironment& environment)
    : m_context(context)
    , m_metadata(metadata)
    , m_defaults(defaults)
    , m_environment(environment)
{
}

DocumentLinkTarget::~DocumentLinkTarget() = default;

void DocumentLinkTarget::link(const document::QueuedSearch& target, const QString& onlineId)
{
    if (!target.item || onlineId.isEmpty())
        return;
    if (target.section)
        target.section->setValueForKey(u"TAVID", model::Value(onlineId));
    else
        target.item->setTAVID(onlineId);
    target.item->updateLastEditDate();
    save();
}

void DocumentLinkTarget::applyDetails(const document::QueuedSearch& target,
                                      const QString& detailXML, int queryType, Done done)
{
    auto* comic = dynamic_cast<model::CBComic*>(target.item);
    if (!comic || detailXML.isEmpty()) {
        done();
        return;
    }
    // A paperback section's reply never carries covers of the comic itself.
    const QList<CoverDownloadJob> jobs =
        target.section ? QList<CoverDownloadJob>()
                       : LinkUpdateCovers::coversToUpdate(
                             detailXML, m_defaults,
                             {comic->FrontCover(), comic->BackCover(), comic->PreviewArt()});
    auto download = std::make_unique<LinkUpdateCovers>(m_environment);
    LinkUpdateCovers* covers = download.get();
    m_downloads.push_back(std::move(download));
    connect(covers, &LinkUpdateCovers::statusChanged, this, &DocumentLinkTarget::statusChanged);
    connect(covers, &LinkUpdateCovers::finished, this,
            [this, covers, comic, detailXML, queryType,
             done = std::move(done)](const model::DownloadedCovers& files) {
                // The reader takes a paperback's reply into the section carrying its id, and
                // stores or removes every downloaded file.
                model::ComicReplyReader(m_metadata)
                    .loadWithReply(*comic, detailXML, queryType, files,
                                   comic->shouldOverrideExistingValues());
                save();
                const auto own =
                    std::find_if(m_downloads.begin(), m_downloads.end(),
                                 [covers](const auto& d) { return d.get() == covers; });
                if (own != m_downloads.end()) {
                    own->release()->deleteLater();
                    m_downloads.erase(own);
                }
                done();
            });
    covers->start(jobs);
}

bool DocumentLinkTarget::addFilesScreenIsOpen() const
{
    return m_defaults.intValue(QString::fromLatin1(kAddFilesScreenIsOpenKey)) != 0;
}

void DocumentLinkTarget::save()
{
    m_saveError.clear();
    if (!m_context.save(&m_saveError))
        qCWarning(lcLink).noquote() << u"Save error: %1"_s.arg(m_saveError);
}

} // namespace cv

#include "moc_DocumentLinkTarget.cpp"
