#include "exchange/CBTxtExport.h"

#include "exchange/CBXMLWriter.h"
#include "exchange/DelimitedText.h"
#include "exchange/ExportPaging.h"
#include "model/core/KeyPath.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/ValueTransformers.h"

#include <QLocale>

#include <memory>

namespace cv::exchange
{

namespace
{

QString textOf(const model::Value& value)
{
    switch (value.type()) {
    case model::Value::Type::Nil:
    case model::Value::Type::Object:
        return QString();
    case model::Value::Type::DateTime:
        return model::ValueTransformers::shortDateText(value.toDateTime().date(), {}, QLocale());
    default:
        return value.toString();
    }
}

} // namespace

CBTxtExport::CBTxtExport(QObject* parent)
    : QObject(parent)
    , m_job(this)
{
    connect(&m_job, &ExportJob::progress, this, &CBTxtExport::progress);
    connect(&m_job, &ExportJob::finished, this, &CBTxtExport::finished);
}

void CBTxtExport::setColumns(const QList<CBTableColumnMetadata>& rows)
{
    m_columns.clear();
    for (const CBTableColumnMetadata& row : rows)
        if (!row.columnKey.isEmpty() && row.columnKey != QLatin1String("FolderCount"))
            m_columns.append(row);
}

QString CBTxtExport::join(const QStringList& fields) const
{
    return DelimitedText::joinFields(
        fields, DelimitedText::delimiterString(m_options.delimiter),
        DelimitedText::qualifierString(m_options.qualifier),
        DelimitedText::lineBreakReplacement(m_options.lineBreakReplacement));
}

QString CBTxtExport::exportFieldNamesToText() const
{
    QStringList titles;
    for (const CBTableColumnMetadata& row : m_columns)
        titles << row.columnHeader;
    return join(titles);
}

QString CBTxtExport::exportCollectibleToText(const model::Object& item) const
{
    QStringList fields;
    const model::TransformerSettings settings{QLocale(), 0};
    for (const CBTableColumnMetadata& row : m_columns) {
        model::Value value = model::KeyPath(row.columnBindingKeyPath).evaluate(item);
        const QString& transformer =
            row.textTransformer.isEmpty() ? row.valueTransformer : row.textTransformer;
        if (!transformer.isEmpty()) {
            const model::ValueTransformer* found = model::ValueTransformers::named(transformer);
            // An icon says nothing in a text file: the value itself is written then.
            if (found && found->output == model::TransformerOutput::Value)
                value = found->transform(value, settings);
        }
        fields << textOf(value);
    }
    return join(fields) + QLatin1Char('\n');
}

QString CBTxtExport::getPreviewString(const std::vector<model::Object*>& items) const
{
    QString preview;
    if (m_options.includeFieldNames)
        preview += exportFieldNamesToText() + QLatin1Char('\n');
    int shown = 0;
    for (const model::Object* item : items) {
        if (shown++ == kPreviewItems)
            break;
        preview += exportCollectibleToText(*item);
    }
    return preview;
}

void CBTxtExport::startExport(const QString& target, std::vector<model::Object*> items,
                              model::Context* context)
{
    auto list = std::make_shared<std::vector<model::Object*>>(std::move(items));
    auto paging = context ? std::make_shared<ExportPaging>(*context, list) : nullptr;
    ExportJob::Steps steps;
    steps.count = int(list->size());
    const bool titles = m_options.includeFieldNames;
    steps.head = [this, titles](CBXMLWriter& file) {
        if (titles)
            file.writeString(exportFieldNamesToText() + QLatin1Char('\n'));
    };
    steps.item = [this, list, paging](CBXMLWriter& file, int index) {
        if (paging)
            paging->before(std::size_t(index));
        model::Object* item = (*list)[std::size_t(index)];
        if (auto* collectible = dynamic_cast<model::CBCollectible*>(item))
            collectible->loadFromUDFXML();
        file.writeString(exportCollectibleToText(*item));
    };
    steps.message = [](int done, int count) {
        return QStringLiteral("Exporting to Text: %1/%2").arg(done).arg(count);
    };
    if (paging)
        steps.turn = paging->turn();
    m_job.start(target, std::move(steps), false);
}

} // namespace cv::exchange

#include "moc_CBTxtExport.cpp"
