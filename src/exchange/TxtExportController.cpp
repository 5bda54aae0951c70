/*
 * Holds the choices of a text export, gathers the items they name and hands them to one of two
 * engines. The choices are read from the user defaults at construction; the path is written back
 * when it is set, the others when an export starts. The preview uses `m_engine` directly and
 * returns its text, while the export goes through `m_export`, whose progress and end are passed on
 * as this object's own signals. Both get their items from `collectiblesToExport`.
 */
#include "exchange/TxtExportController.h"

#include "document/UserDefaults.h"
#include "exchange/ExportChoice.h"
#include "foundation/AppFolders.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace cv::exchange
{

namespace
{

// Keeps a stored 0 apart from an invalid value, which gives the fallback; a plain `toInt` would
// turn both into 0.
int intOr(const document::UserDefaults& defaults, const char* key, int fallback)
{
    const QVariant value = defaults.value(QLatin1String(key));
    return value.isValid() ? value.toInt() : fallback;
}

} // namespace

// Members are initialised in the order of their declaration, so `m_services` is filled before
// `m_export` takes its context; the parameter's callbacks have been moved away by then.
TxtExportController::TxtExportController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_engine(this)
    , m_export(m_services.context)
{
    document::UserDefaults& defaults = m_services.defaults;
    m_exportFileName = defaults.stringValue(QLatin1String(kPathKey));
    if (m_exportFileName.isEmpty()) {
        // Not every home has a Desktop folder: the file is proposed where it can be written.
        const QString desktop = AppFolders::desktopFolder();
        const QString folder = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
        m_exportFileName = QDir(folder).filePath(QStringLiteral("export.txt"));
    }
    // Any number but 0 turns the title line on, and so does having no value.
    options.includeFieldNames = intOr(defaults, kIncludeFieldNamesKey, 1) != 0;
    useCustomSortingRadioIndex = intOr(defaults, kSortingKey, 1);
    options.delimiter = intOr(defaults, kDelimiterKey, 0);
    options.qualifier = intOr(defaults, kQualifierKey, 0);
    options.lineBreakReplacement = intOr(defaults, kLineBreakKey, 0);
    connect(&m_export, &BackgroundExport::progress, this, &TxtExportController::progress);
    connect(&m_export, &BackgroundExport::finished, this, &TxtExportController::exportEnded);
}

void TxtExportController::setExportFileName(const QString& path)
{
    // An export already running keeps its own copy of the old path.
    m_exportFileName = path;
    m_services.defaults.setValue(QLatin1String(kPathKey), path);
}

QString TxtExportController::allItemsString() const
{
    return ExportChoice::allItemsString(m_services.context, m_services.registry);
}

QString TxtExportController::selectedItemsString() const
{
    return ExportChoice::selectedItemsString(m_services.registry, selectedItems().size());
}

bool TxtExportController::selectedItemsEnabled() const
{
    return ExportChoice::selectionHasItems(m_services.selection);
}

QString TxtExportController::whatToExportString() const
{
    return QStringLiteral("%1 to export").arg(m_services.registry.collectiblesName());
}

QString TxtExportController::mainSortDescriptionString() const
{
    // A missing callback counts as an unsorted list, so "Sort on" does not appear without a column
    // title.
    const QString title = m_services.listSortTitle ? m_services.listSortTitle() : QString();
    return title.isEmpty() ? QString() : QStringLiteral("Sort on %1").arg(title);
}

QString TxtExportController::customSortDescriptionString() const
{
    // With no sort field the name of the collectibles stands in, whereas the main order's text is
    // then empty.
    const QString title = m_services.exportSortTitle ? m_services.exportSortTitle() : QString();
    return QStringLiteral("Sort on %1")
        .arg(title.isEmpty() ? m_services.registry.collectiblesName() : title);
}

std::vector<model::Object*> TxtExportController::selectedItems() const
{
    return ExportChoice::selectedItems(m_services.selection);
}

std::vector<model::Object*> TxtExportController::collectiblesToExport(bool preview) const
{
    // Any status but 0 takes the selection, whichever order is chosen. For all items, the
    // sort-field order fetches them from the context, as they are sorted below; the window's order
    // needs `listedItems`, and without that callback the result is empty.
    std::vector<model::Object*> items;
    if (allSelectedRadioStatus != 0)
        items = selectedItems();
    else if (useCustomSortingRadioIndex == 0)
        items = m_services.context.fetch({m_services.registry.collectibleEntityName()}).objects;
    else if (m_services.listedItems)
        items = m_services.listedItems();
    // Cutting first leaves the sort of a preview at most `kPreviewItems` items to order.
    if (preview && items.size() > std::size_t(CBTxtExport::kPreviewItems))
        items.resize(CBTxtExport::kPreviewItems);
    // Applies to selected items too. The sort is stable, so items that compare equal keep the
    // order they were gathered in; without descriptors nothing moves.
    if (useCustomSortingRadioIndex == 0 && m_services.sortDescriptors) {
        if (const auto descriptors = m_services.sortDescriptors(); descriptors) {
            std::stable_sort(items.begin(), items.end(),
                             [&](const model::Object* a, const model::Object* b) {
                                 return model::compareBy(*descriptors, *a, *b) < 0;
                             });
        }
    }
    return items;
}

void TxtExportController::prepareEngine()
{
    // Set again for each preview, because the columns and options may have changed since the last
    // one.
    m_engine.setColumns(m_services.columns ? m_services.columns() : QList<CBTableColumnMetadata>{});
    m_engine.setOptions(options);
}

QString TxtExportController::previewString()
{
    prepareEngine();
    return m_engine.getPreviewString(collectiblesToExport(true));
}

void TxtExportController::exportButtonClicked()
{
    // A click during a run is ignored before anything is saved or stored.
    if (m_export.isRunning())
        return;
    // A failed save ends through the same signal as an export does, and the choices below are then
    // not stored.
    if (const auto failed = ExportChoice::saveFirst(m_services.context)) {
        emit exportEnded(*failed);
        return;
    }
    document::UserDefaults& defaults = m_services.defaults;
    defaults.setValue(QLatin1String(kIncludeFieldNamesKey), options.includeFieldNames);
    defaults.setValue(QLatin1String(kSortingKey), useCustomSortingRadioIndex);
    defaults.setValue(QLatin1String(kDelimiterKey), options.delimiter);
    defaults.setValue(QLatin1String(kQualifierKey), options.qualifier);
    defaults.setValue(QLatin1String(kLineBreakKey), options.lineBreakReplacement);
    // The lambda owns copies of the path, options and columns, so changes made in the window
    // meanwhile do not reach the running export. It uses the engine, context and items it is
    // given, not the controller's members.
    m_export.start<CBTxtExport>(
        collectiblesToExport(false),
        [target = m_exportFileName, options = options,
         columns = m_services.columns ? m_services.columns() : QList<CBTableColumnMetadata>{}](
            CBTxtExport& engine, model::Context& context, std::vector<model::Object*> items) {
            engine.setColumns(columns);
            engine.setOptions(options);
            engine.startExport(target, std::move(items), &context);
        });
}

} // namespace cv::exchange

#include "moc_TxtExportController.cpp"
