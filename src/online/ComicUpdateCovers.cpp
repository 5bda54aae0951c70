/*
 * Turns a details reply into the list of images worth downloading for an update. Each candidate
 * passes the user's setting, then the presence of its element, then a check of its address, and
 * becomes a job only if all three hold. The order of the calls is the order in which the jobs are
 * later downloaded.
 */
#include "online/ComicUpdateCovers.h"

#include "document/UserDefaults.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "online/OnlineAddress.h"

using namespace Qt::StringLiterals;

namespace cv::ComicUpdateCovers
{

bool shouldUpdate(qint64 setting, const QString& currentValue)
{
    if (setting == 0)
        return false;
    if (setting == 1)
        return currentValue.isEmpty();
    return true;
}

QList<CoverDownloadJob> coversToUpdate(const QString& detailXML,
                                       const document::UserDefaults& defaults,
                                       const model::CBComic& comic, const model::CBItem& searchItem)
{
    const XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.ok())
        return {};
    const XmlNode item = parsed.document->documentNode().selectLast(u"comicinfo/comiclist/comic"_s);
    if (!item)
        return {};
    QList<CoverDownloadJob> jobs;
    // A missing element gives an empty address, which fails the address check like any unusable
    // text. With setting 1 and a cover already held, the candidate is dropped before its element
    // is even looked up.
    const auto take = [&](int coverType, const char16_t* settingKey, const char16_t* element,
                          const QString& currentValue) {
        if (!shouldUpdate(defaults.integerValue(QString::fromUtf16(settingKey)), currentValue))
            return;
        const XmlNode node = item.selectLast(QString::fromUtf16(element));
        const QString address = node ? node.text().trimmed() : QString();
        if (OnlineAddress::isWebAddress(QUrl(address)))
            jobs.append({coverType, address});
    };
    // A section carries its own front cover; everything else is the comic's.
    const QString front = searchItem.valueForKey(u"FrontCover").toString();
    take(1, u"kSearchPreferencesUpdateFrontCover", u"coverfront", front);
    take(2, u"kSearchPreferencesUpdateBackCover", u"coverback", comic.BackCover());
    // Compares identity, not contents: the applier passes the comic itself as the item unless the
    // query is about a section.
    if (&searchItem == &comic)
        take(3, u"kSearchPreferencesUpdatePreviewArt", u"previewart", comic.PreviewArt());
    // The backdrop is the series'; a section has none of its own.
    if (&searchItem == &comic) {
        const model::CBSeries* series = comic.Series();
        // A comic without a series counts as having no backdrop, so setting 1 still takes the one
        // in the reply.
        take(8, u"kSearchPreferencesUpdateBackdrop", u"mainsection/series/backdrop",
             series ? series->Backdrop() : QString());
    }
    return jobs;
}

} // namespace cv::ComicUpdateCovers
