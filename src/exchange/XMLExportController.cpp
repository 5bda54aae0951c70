#include "exchange/XMLExportController.h"

#include "document/TemplateTexts.h"
#include "document/UserDefaults.h"
#include "foundation/AppFolders.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>

namespace cv::exchange
{

XMLExportController::XMLExportController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_export(m_services.context)
{
    m_exportFileName = m_services.defaults.stringValue(QLatin1String(kPathKey));
    if (m_exportFileName.isEmpty())
        m_exportFileName = QDir(AppFolders::proposedFolder()).filePath(QStringLiteral("export.xml"));
    connect(&m_export, &BackgroundExport::progress, this, &XMLExportController::progress);
    connect(&m_export, &BackgroundExport::finished, this, &XMLExportController::exportEnded);
}

void XMLExportController::setExportFileName(const QString& path)
{
    m_exportFileName = path;
    m_services.defaults.setValue(QLatin1String(kPathKey), path);
}

QString XMLExportController::allItemsString() const
{
    const auto count =
        m_services.context.count({m_services.registry.collectibleEntityName()}).value_or(0);
    return QStringLiteral("All %1 (%2)").arg(m_services.registry.collectiblesName()).arg(count);
}

QString XMLExportController::selectedItemsString() const
{
    return QStringLiteral("Selected %1 (%2)")
        .arg(m_services.registry.collectiblesName())
        .arg(selectedItems().size());
}

bool XMLExportController::selectedItemsEnabled() const
{
    const std::vector<model::Object*> selected =
        m_services.selection ? m_services.selection() : std::vector<model::Object*>{};
    return !selected.empty() && dynamic_cast<model::CBCollectible*>(selected.back());
}

std::vector<model::Object*> XMLExportController::selectedItems() const
{
    if (!selectedItemsEnabled())
        return {};
    std::vector<model::Object*> items;
    for (model::Object* object : m_services.selection())
        if (dynamic_cast<model::CBCollectible*>(object))
            items.push_back(object);
    return items;
}

std::vector<model::Object*> XMLExportController::collectiblesToExport() const
{
    if (m_allSelected != 0)
        return selectedItems();
    return m_services.context.fetch({m_services.registry.collectibleEntityName()}).objects;
}

void XMLExportController::exportButtonClicked()
{
    if (m_export.isRunning())
        return;
    if (QString error; m_services.context.hasChanges() && !m_services.context.save(&error)) {
        emit exportEnded(
            {ExportOutcome::Kind::Failed,
             QStringLiteral("The open database could not be saved first: %1").arg(error)});
        return;
    }
    XMLExportHead head;
    head.baseTag = m_services.registry.baseXMLTag();
    head.creationDate = m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
    head.templateTextXML =
        document::TemplateTexts::localizedTemplateTextXML(m_services.defaults.stringValue(
            QLatin1String(document::TemplateTexts::kUDFHeaderTitleKey)));
    head.metadataXML = document::TemplateTexts::metadataXML(m_services.registry);
    m_export.start<CBXMLExport>(
        collectiblesToExport(),
        [target = m_exportFileName, head, &registry = m_services.registry](
            CBXMLExport& engine, model::Context& context, std::vector<model::Object*> items) {
            engine.startExport(target, head, context, registry, std::move(items));
        });
}

void XMLExportController::progressCancelButtonClicked()
{
    m_export.cancel();
}

QString XMLExportController::failureMessage(const ExportOutcome& outcome, const QString& path)
{
    if (outcome.kind != ExportOutcome::Kind::Failed)
        return {};
    return QStringLiteral("The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(path), outcome.error);
}

} // namespace cv::exchange

#include "moc_XMLExportController.cpp"
