/*
 * Chooses a field, counts the items under each of its values and puts the resulting charts on the
 * details pane. A request runs from buildStatistics, which picks the field, through
 * updateStatisticsWithFolderKey, which resolves it to a key and title, to chart, which builds a
 * temporary folder tree and reads its children. The last key is kept so that a new sort order can
 * chart it again, and m_computing turns away requests that arrive during a chart. The lock and
 * auto-switch settings are kept in step with the pane's buttons and the user defaults.
 */
#include "app/window/WindowStatistics.h"

#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "folders/FolderEnvironment.h"
#include "folders/Statistics.h"
#include "folders/widgets/DetailsPane.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/UserDefinedFieldSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScopedValueRollback>

#include <memory>
#include <utility>
#include <vector>

namespace cv::app
{

namespace
{

constexpr char kLockStatisticsView[] = "kPreferencesLockStatisticsView";
constexpr char kAutoSwitchStatisticsView[] = "kPreferencesAutoSwitchStatisticsView";

// The folder panel's environment as a statistics tree sees it: the same filters, but its items
// are not handed to the alphabet bar, which follows the panel's tree alone.
class StatisticsFolderEnvironment final : public FolderEnvironment
{
public:
    // The panel's environment is borrowed, so it must outlive this object; chart() makes one on
    // the stack for a single tree.
    explicit StatisticsFolderEnvironment(FolderEnvironment& panel)
        : m_panel(panel)
    {
    }

    CBFolderMetadata folderMetadataForKey(const QString& folderKey) const override
    {
        return m_panel.folderMetadataForKey(folderKey);
    }
    QString collectibleEntityName() const override { return m_panel.collectibleEntityName(); }
    QVariant applicationPreference(const QString& key) const override
    {
        return m_panel.applicationPreference(key);
    }
    QVariant userDefault(const QString& key) const override { return m_panel.userDefault(key); }
    model::Predicate searchPredicateForString(const QString& text) const override
    {
        return m_panel.searchPredicateForString(text);
    }
    model::Predicate alphabetBarPredicate() const override
    {
        return m_panel.alphabetBarPredicate();
    }
    void setAlphabetBarCollectibles(const model::ObjectList&) override {}
    model::Predicate folderFirstLetterPredicate(const QString& letter) const override
    {
        return m_panel.folderFirstLetterPredicate(letter);
    }
    QString fieldMetaKeyForFirstLetter() const override
    {
        return m_panel.fieldMetaKeyForFirstLetter();
    }
    QString firstLetterFieldMetaKey() const override { return m_panel.firstLetterFieldMetaKey(); }
    int currentAlphabetSelection() const override { return m_panel.currentAlphabetSelection(); }
    QString documentFileName() const override { return m_panel.documentFileName(); }
    std::optional<QString> transformValue(const QString& transformerClass,
                                          const model::Value& value) const override
    {
        return m_panel.transformValue(transformerClass, value);
    }
    void addDebug(const QString& line) const override { m_panel.addDebug(line); }

private:
    FolderEnvironment& m_panel;
};

// The returned functions hold `registry` by reference and must not be kept longer than it lives.
StatisticsFieldLookups lookupsOf(const CBApplicationDelegate& registry)
{
    StatisticsFieldLookups lookups;
    lookups.userFieldName = [&registry](const QString& metaKey) {
        // Asked for at each lookup, so a source replaced in the meantime is used; the shared
        // pointer keeps it alive while the field is read.
        const std::shared_ptr<const UserDefinedFieldSource> fields =
            registry.userDefinedFieldSource();
        if (!fields)
            return QString();
        const auto field = fields->findByMetaKey(metaKey);
        return field ? field->fieldName : QString();
    };
    lookups.fieldRow =
        [&registry](const QString& field) -> std::optional<StatisticsFieldLookups::FieldRow> {
        // `field` may be a field name or a metadata key, and the name is tried first. A row equal
        // to a default-made one means that nothing was found.
        CBFieldNameMetadata row = registry.fieldNameMetadataForFieldName(field);
        if (row == CBFieldNameMetadata{})
            row = registry.fieldNameMetadataForMetaDataKey(field);
        if (row == CBFieldNameMetadata{})
            return std::nullopt;
        return StatisticsFieldLookups::FieldRow{row.columnKey, row.fieldName};
    };
    lookups.columnHeader = [&registry](const QString& columnKey) {
        return registry.tableColumnMetadataForKey(columnKey).columnHeader;
    };
    return lookups;
}

} // namespace

WindowStatistics::WindowStatistics(Services services, DetailsPane& pane)
    : m_services(std::move(services))
    , m_pane(pane)
{
    // The setters leave an unchanged value alone, so a stored false keeps the buttons as made.
    m_pane.lockStatisticsButton()->setChecked(m_lockStatisticsView);
    // The button shows the reverse of the setting: it is checked when automatic switching is off.
    m_pane.autoSwitchStatisticsButton()->setChecked(!m_autoSwitchStatisticsView);
    const document::UserDefaults& defaults = m_services.defaults;
    setLockStatisticsView(defaults.boolValue(QLatin1String(kLockStatisticsView)));
    // Asking contains() first tells a missing value from a stored false, so without an entry the
    // member keeps its initial value.
    if (defaults.contains(QLatin1String(kAutoSwitchStatisticsView)))
        setAutoSwitchStatisticsView(defaults.boolValue(QLatin1String(kAutoSwitchStatisticsView)));
    // Connected last, so that setting the buttons above does not come back through their signals.
    connectButtons();
}

void WindowStatistics::connectButtons()
{
    connect(m_pane.lockStatisticsButton(), &QCheckBox::toggled, this,
            &WindowStatistics::setLockStatisticsView);
    connect(m_pane.autoSwitchStatisticsButton(), &QCheckBox::toggled, this,
            [this](bool on) { setAutoSwitchStatisticsView(!on); });
    connect(m_pane.statisticsOrderButton(), &QComboBox::currentIndexChanged, this,
            &WindowStatistics::setStatisticsGraphSort);
}

void WindowStatistics::setLockStatisticsView(bool lock)
{
    if (lock == m_lockStatisticsView)
        return;
    // Assigned before the button is set: setChecked emits toggled, which calls this setter again,
    // and the comparison above then ends that second call.
    m_lockStatisticsView = lock;
    m_pane.lockStatisticsButton()->setChecked(lock);
    m_services.defaults.setValue(QLatin1String(kLockStatisticsView), lock);
}

void WindowStatistics::setAutoSwitchStatisticsView(bool autoSwitch)
{
    if (autoSwitch == m_autoSwitchStatisticsView)
        return;
    m_autoSwitchStatisticsView = autoSwitch;
    m_pane.autoSwitchStatisticsButton()->setChecked(!autoSwitch);
    m_services.defaults.setValue(QLatin1String(kAutoSwitchStatisticsView), autoSwitch);
}

bool WindowStatistics::keepsStatistics() const
{
    // Read from the button, which holds the reverse of m_autoSwitchStatisticsView.
    return m_pane.autoSwitchStatisticsButton()->isChecked();
}

void WindowStatistics::setStatisticsGraphSort(int sort)
{
    if (sort == m_statisticsGraphSort)
        return;
    m_statisticsGraphSort = sort;
    m_pane.statisticsOrderButton()->setCurrentIndex(sort == 0 ? 0 : 1);
    // With an empty key nothing has been charted yet; the sort is kept and used by the first
    // chart.
    if (!m_statisticsKey.isEmpty() && !m_computing)
        chart(m_statisticsKey);
}

void WindowStatistics::rebuildAfterReload()
{
    // The lock holds back a rebuild only once there is a charted field; a locked view with an
    // empty key still gets its first statistics.
    if (m_lockStatisticsView && !m_statisticsKey.isEmpty())
        return;
    buildStatistics();
}

void WindowStatistics::buildStatistics()
{
    if (m_computing)
        return;
    const CBApplicationDelegate& registry = m_services.registry;
    const QStringList structure =
        m_services.folderStructure ? m_services.folderStructure() : QStringList();
    // Only the first level of the folder structure counts: with the levels A and B, the statistics
    // are those of A.
    const QString folderKey =
        structure.isEmpty() ? registry.defaultStatisticsFolderKey() : structure.first();
    const CBFolderMetadata row = registry.folderMetadataForKey(folderKey);
    // A folder without a metadata key gives no field to count, so the present chart stays.
    if (row.metadataKey.isEmpty())
        return;
    const CBFieldNameMetadata name = registry.fieldNameMetadataForMetaDataKey(row.metadataKey);
    // Either form can be resolved later, because the fieldRow lookup accepts names as well as
    // keys.
    updateStatisticsWithFolderKey(name.fieldName.isEmpty() ? row.metadataKey : name.fieldName);
}

void WindowStatistics::updateStatisticsWithFolderKey(const QString& field)
{
    if (m_computing)
        return;
    const CBApplicationDelegate& registry = m_services.registry;
    const StatisticsField resolved =
        resolveStatisticsField(field, m_lockStatisticsView, m_statisticsKey,
                               registry.defaultStatisticsFolderKey(), lookupsOf(registry));
    // Key and title are stored before charting: chart() takes the title from m_fieldTitle, and a
    // later change of sort charts m_statisticsKey again.
    m_statisticsKey = resolved.key;
    m_fieldTitle = resolved.title;
    chart(resolved.key);
}

void WindowStatistics::chart(const QString& folderKey)
{
    // Set back on every way out, including an exception, so a failed chart does not block later
    // ones.
    const QScopedValueRollback computing(m_computing, true);
    // Declared before the tree, so it is destroyed after it and the tree can use it for its whole
    // life.
    StatisticsFolderEnvironment environment(m_services.environment);
    // Items without a value are not counted; the one level is built at once.
    const std::unique_ptr<CBFolder> tree =
        CBFolder::newOrderedFolder(m_services.context, environment, {folderKey}, false, true);
    // The entries carry the name, count and sort name of each child, so the charts are made
    // without reference to the tree.
    std::vector<StatisticsEntry> entries;
    for (const auto& child : tree->childFolders())
        entries.push_back(
            {child->folderDisplayName(), child->folderCount(), child->folderSortName()});
    m_pane.setStatistics(statisticsGraphTitle(m_services.registry.collectiblesName(), m_fieldTitle),
                         statisticsChartsFor(entries, m_statisticsGraphSort));
    // m_computing is still true here, so a directly connected slot that asks for new statistics is
    // turned away.
    emit charted();
}

} // namespace cv::app

#include "moc_WindowStatistics.cpp"
