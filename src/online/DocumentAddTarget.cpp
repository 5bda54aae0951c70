#include "online/DocumentAddTarget.h"

#include "document/OnlineItemAdder.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/xml/ComicReplyReader.h"
#include "online/CBSearch.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResult.h"

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// The barcode the details name for the issue, else the one of the search row it was found by.
QString barcodeOf(const CBSearchResult& result)
{
    const XmlParseResult parsed = XmlDocument::parse(result.detailXML().toUtf8());
    if (parsed.ok()) {
        const QString path =
            QString::fromLatin1(model::ComicReplyReader::kItemXPath) + u"/barcode"_s;
        if (const XmlNode code = parsed.document->documentNode().selectLast(path)) {
            const QString text = code.text().trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return result.resultDetails().value(u"issueBarcode"_s).trimmed();
}

// Details that name the barcode only as "barcode", without an "isbn", would leave the comic
// without the code the user scanned to find it.
void keepBarcode(model::CBComic& comic, const QString& barcode)
{
    if (comic.getBarcode().isEmpty() && !barcode.isEmpty())
        comic.setBarcode(barcode);
}

} // namespace

DocumentAddTarget::DocumentAddTarget(document::OnlineItemAdder& adder)
    : m_adder(adder)
{
}

bool DocumentAddTarget::addRootItemWithResultMain(CBSearchResult& result)
{
    m_lastStatus.clear();
    document::OnlineResult row;
    row.onlineId = result.tavID();
    row.details = result.resultDetails();
    row.detailXML = result.detailXML();
    // The details of a match row are the same document as those of an issue row, and only the
    // add type names the fields an add reads; read as their own type they would fill nothing.
    row.queryType =
        result.queryType() == ComicQueryMatchDetails ? ComicQueryDetailsForAdd : result.queryType();
    row.covers = {result.localFrontCover(), result.localBackCover(), result.localPreviewArt(),
                  result.localSeriesBackdrop()};
    // The adder takes the files over (or removes them) whatever it decides.
    result.setExistsInDatabase(true);
    const QString barcode = barcodeOf(result);
    const auto outcome = m_adder.addRootItemWithResult(row);
    CBSearch* search = result.theSearch();
    switch (outcome) {
    case document::OnlineItemAdder::Outcome::Added:
        if (!m_adder.lastCollectiblesToSelect().empty())
            keepBarcode(*m_adder.lastCollectiblesToSelect().back(), barcode);
        result.setDetailXML({});
        result.setDidAdd(true);
        result.setIsChecked(CBSearchResult::Unchecked);
        if (search)
            search->setIsAdded(true);
        return true;
    case document::OnlineItemAdder::Outcome::Declined:
        m_lastStatus = u"Already in Collection"_s;
        result.setDidAdd(false);
        result.setSearchDelegate(nullptr);
        break;
    case document::OnlineItemAdder::Outcome::NotLoaded:
        m_lastStatus = u"The details could not be loaded"_s;
        result.setExistsInDatabase(false);
        break;
    }
    if (search)
        search->setIsAdded(false);
    return false;
}

void DocumentAddTarget::finishAdding()
{
    m_saveError.clear();
    m_adder.finishAdding(&m_saveError);
}

} // namespace cv
