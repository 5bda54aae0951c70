#include "exchange/CBXMLExport.h"

#include "exchange/CBXMLWriter.h"
#include "exchange/ExportPaging.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/xml/ItemXmlWriter.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>
#include <memory>

namespace cv::exchange
{

QString xmlCreationDate(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd'-'MM'-'yyyy' 'HH':'mm':'ss"));
}

CBXMLExport::CBXMLExport(QObject* parent)
    : QObject(parent)
    , m_job(this)
{
    connect(&m_job, &ExportJob::progress, this, &CBXMLExport::progress);
    connect(&m_job, &ExportJob::finished, this, &CBXMLExport::finished);
}

void CBXMLExport::startExport(const QString& target, const XMLExportHead& head,
                              model::Context& context, const CBApplicationDelegate& registry,
                              std::vector<model::Object*> items)
{
    auto writer = std::make_shared<model::ItemXmlWriter>(
        model::ItemXmlWriter::forEnvironment(registry, context.environment()));
    // The file is how collections move between databases: it keeps what the comic holds.
    writer->setNeverLinkMark(true);
    auto list = std::make_shared<std::vector<model::Object*>>(std::move(items));
    ExportJob::Steps steps;
    steps.count = int(list->size());
    steps.head = [head](CBXMLWriter& file) {
        file.writeString(QStringLiteral("<%1info creationdate=\"%2\">")
                             .arg(head.baseTag, xmlCreationDate(head.creationDate)));
        file.writeString(head.templateTextXML);
        file.writeString(head.metadataXML);
        file.writeString(QStringLiteral("<%1list>").arg(head.baseTag));
    };
    // The item XML writes the notes and plots of the items and their sections.
    auto paging = std::make_shared<ExportPaging>(
        context, list, QStringList{QStringLiteral("Notes"), QStringLiteral("Plot")});
    // One text for every item's XML: emptied, it keeps its room, so an item is not built by
    // growing a new text a dozen times.
    auto xml = std::make_shared<QString>();
    steps.item = [writer, list, paging, xml](CBXMLWriter& file, int index) {
        paging->before(std::size_t(index));
        auto* collectible = dynamic_cast<model::CBCollectible*>((*list)[std::size_t(index)]);
        if (!collectible)
            return;
        // The user-defined values are kept in their stored form until something reads them.
        collectible->loadFromUDFXML();
        xml->resize(0);
        if (const auto* comic = dynamic_cast<const model::CBComic*>(collectible))
            writer->exportXMLToString(*comic, *xml);
        else
            collectible->exportXMLToString(*xml);
        file.writeString(*xml);
    };
    steps.tail = [baseTag = head.baseTag](CBXMLWriter& file) {
        file.writeString(QStringLiteral("</%1list></%1info>").arg(baseTag));
    };
    steps.message = [](int done, int count) {
        return QStringLiteral("Exporting to XML: %1/%2").arg(done).arg(count);
    };
    steps.turn = paging->turn();
    m_job.start(target, std::move(steps));
}

} // namespace cv::exchange

#include "moc_CBXMLExport.cpp"
