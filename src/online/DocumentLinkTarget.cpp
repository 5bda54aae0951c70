#include "online/DocumentLinkTarget.h"

#include "document/UserDefaults.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/ComicReplyReader.h"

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
                                       const document::UserDefaults& defaults)
    : m_context(context)
    , m_metadata(metadata)
    , m_defaults(defaults)
{
}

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
                                      const QString& detailXML, int queryType)
{
    auto* comic = dynamic_cast<model::CBComic*>(target.item);
    if (!comic || detailXML.isEmpty())
        return;
    // The reader takes a paperback's reply into the section carrying its id.
    model::ComicReplyReader(m_metadata).loadFromXML(*comic, detailXML.toUtf8(), queryType);
    save();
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
