/*
 * Takes an XML export from the choice of items to the message for a failed one. A click saves the
 * context, builds the head from the registry, the clock and the user defaults, and starts
 * `m_export` with the items. Its progress and end come back through the signals connected in the
 * constructor. The path is kept in the user defaults, but the choice between all and selected
 * items is not.
 */
#include "exchange/XMLExportController.h"

#include "document/TemplateTexts.h"
#include "document/UserDefaults.h"
#include "exchange/ExportChoice.h"
#include "foundation/AppFolders.h"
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
    return ExportChoice::allItemsString(m_services.context, m_services.registry);
}

QString XMLExportController::selectedItemsString() const
{
    return ExportChoice::selectedItemsString(m_services.registry, selectedItems().size());
}

bool XMLExportController::selectedItemsEnabled() const
{
    return ExportChoice::selectionHasItems(m_services.selection);
}

std::vector<model::Object*> XMLExportController::selectedItems() const
{
    return ExportChoice::selectedItems(m_services.selection);
}

// Tested against 0 alone, so any other status means the selection. The fetch passes just the
// entity name, with no filter or sort order.
std::vector<model::Object*> XMLExportController::collectiblesToExport() const
{
    if (m_allSelected != 0)
        return selectedItems();
    return m_services.context.fetch({m_services.registry.collectibleEntityName()}).objects;
}

void XMLExportController::exportButtonClicked()
{
    // Checked first, so a click during a run neither saves nor builds a head.
    if (m_export.isRunning())
        return;
    if (const auto failed = ExportChoice::saveFirst(m_services.context)) {
        emit exportEnded(*failed);
        return;
    }
    // Filled in before the export starts, so the creation date is the moment of the click, after
    // the save, and not the end of the run.
    XMLExportHead head;
    head.baseTag = m_services.registry.baseXMLTag();
    head.creationDate = m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
    head.templateTextXML =
        document::TemplateTexts::localizedTemplateTextXML(m_services.defaults.stringValue(
            QLatin1String(document::TemplateTexts::kUDFHeaderTitleKey)));
    head.metadataXML = document::TemplateTexts::metadataXML(m_services.registry);
    // The path and head are copied into the lambda, but the registry is held by reference and must
    // outlive the run.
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

// Both values go into one `arg` call, which replaces the markers in a single pass. With chained
// calls, a path such as "a%2b.xml" would have its own "%2" replaced by the error text.
QString XMLExportController::failureMessage(const ExportOutcome& outcome, const QString& path)
{
    if (outcome.kind != ExportOutcome::Kind::Failed)
        return {};
    return QStringLiteral("The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(path), outcome.error);
}

} // namespace cv::exchange

#include "moc_XMLExportController.cpp"
