/*
 * Lists the stored file paths whose files are missing, collects proposals for new folders and
 * stores them. Scanning, searching a folder tree and updating each run as a chain of short steps
 * on the main thread, every step queuing the next with a zero timer so that the progress sheet can
 * paint and hear Cancel. The three jobs share that sheet and m_stop, which each clears when it
 * starts. m_links holds all missing files and m_filtered a copy of those of the chosen type;
 * proposals are made in the copy and return to m_links in filterOnType. An update ends by saving
 * and scanning again.
 */
#include "exchange/widgets/CBUpdateFileLinksController.h"

#include "document/UserDefaults.h"
#include "exchange/widgets/ManualRepairPanel.h"
#include "exchange/widgets/ProgressSheet.h"
#include "foundation/Alerts.h"
#include "foundation/AppFolders.h"
#include "model/core/Object.h"
#include "model/store/Context.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace cv::exchange
{

namespace
{

// The time one turn of scanStep or walkStep may take before it gives control back to the event
// loop. It is tested after each file, so a single slow file can overrun it. A larger value makes
// the window respond later to Cancel, a smaller one spends more turns on the same work.
constexpr qint64 kScanStepMilliseconds = 30;

} // namespace

CBUpdateFileLinksController::CBUpdateFileLinksController(model::Context& context,
                                                         const CBApplicationDelegate& registry,
                                                         document::UserDefaults& defaults,
                                                         Alerts& alerts,
                                                         std::function<void()> saved,
                                                         FolderPanel folderPanel, QWidget* parent)
    : CBWindowController(parent)
    , m_context(context)
    , m_scan(context, registry)
    , m_defaults(defaults)
    , m_alerts(alerts)
    , m_saved(std::move(saved))
    , m_folderPanel(
          folderPanel ? std::move(folderPanel) : FolderPanel([](QWidget* p, const QString& start) {
              return QFileDialog::getExistingDirectory(p, QObject::tr("Choose a Folder"), start);
          }))
{
    setObjectName(QStringLiteral("UpdateFileLinks"));
    setWindowTitle(tr("Update File Links"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Show:"), this));
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("typesFilter"));
    top->addWidget(m_types);
    top->addStretch();
    layout->addLayout(top);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("fileLinksTableView"));
    m_table->setHorizontalHeaderLabels(
        {tr("Comic"), tr("Type"), tr("Filename"), tr("Old Folder"), tr("New Folder")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The New Folder column has no width of its own in the list below; as the last section it
    // takes whatever room is left.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumSize(900, 300);
    for (const auto& [column, width] : {std::pair{0, 200}, {1, 75}, {2, 150}, {3, 300}})
        m_table->setColumnWidth(column, width);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(this);
    auto* manual = buttons->addButton(tr("Manual..."), QDialogButtonBox::ActionRole);
    manual->setObjectName(QStringLiteral("manualButton"));
    auto* automatic = buttons->addButton(tr("Automatic..."), QDialogButtonBox::ActionRole);
    automatic->setObjectName(QStringLiteral("automaticButton"));
    m_update = buttons->addButton(tr("Update"), QDialogButtonBox::ActionRole);
    m_update->setObjectName(QStringLiteral("updateButton"));
    m_updateAll = buttons->addButton(tr("Update All"), QDialogButtonBox::ActionRole);
    m_updateAll->setObjectName(QStringLiteral("updateAllButton"));
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    m_sheet = new ProgressSheet(this);

    // Filling the box would fire this signal too, which is why endScan blocks it while the list of
    // types is rebuilt.
    connect(m_types, &QComboBox::currentIndexChanged, this, [this] { filterOnType(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_update->setEnabled(m_table->selectionModel()->hasSelection()); });
    connect(manual, &QPushButton::clicked, this, &CBUpdateFileLinksController::openManualPanel);
    connect(automatic, &QPushButton::clicked, this, [this] {
        const QString folder = m_folderPanel(this, AppFolders::desktopFolder());
        if (!folder.isEmpty())
            automaticSearch(folder);
    });
    connect(m_update, &QPushButton::clicked, this, [this] { update(true); });
    connect(m_updateAll, &QPushButton::clicked, this, [this] { update(false); });
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    connect(m_sheet, &ProgressSheet::cancelClicked, this, [this] { m_stop = true; });
    // Must stay last: a short scan can finish inside this call, and its end fills the type box and
    // the table and sets the state of both update buttons.
    scan();
}

void CBUpdateFileLinksController::openManualPanel()
{
    // The panel is given the base folder of the filtered links only, so the type filter decides
    // which links a manual repair covers. manualRepair works out the same base again from the same
    // list.
    ManualRepairPanel panel(manualCurrentBaseFolder(m_filtered), m_defaults, m_folderPanel, this);
    if (panel.exec() == QDialog::Accepted)
        manualRepair(panel.newBase());
}

CBUpdateFileLinksController::~CBUpdateFileLinksController()
{
    // A window that ends in the middle of an update leaves no half of it behind.
    putBackStoredPaths();
}

void CBUpdateFileLinksController::putBackStoredPaths()
{
    // Newest first, so that a value stored twice ends at its oldest state: after a to b and then b
    // to c, the entries put back b and then a. The items are plain pointers and must still exist
    // here. Once endUpdate has run the list is empty and nothing is put back.
    for (auto stored = m_stored.rbegin(); stored != m_stored.rend(); ++stored)
        stored->item->setValueForKey(stored->valueKey, stored->before);
    m_stored.clear();
}

void CBUpdateFileLinksController::scan()
{
    // The stored paths are read and their files looked for a few at a time behind the progress
    // sheet, whose Cancel keeps what was found so far.
    m_reading.emplace(m_scan, false);
    // Everything from the scan before is dropped, including proposals that were made but not
    // stored.
    m_references.clear();
    m_nextReference = 0;
    m_links.clear();
    m_filtered.clear();
    m_filteredIndexes.clear();
    m_stop = false;
    m_scanning = true;
    m_sheet->setIndeterminate(false);
    m_sheet->setProgress(0, tr("Scanning item files: 0/%1").arg(m_reading->recordCount()));
    // The scan started by the constructor runs before the window is visible; showEvent opens the
    // sheet for it later.
    if (isVisible())
        m_sheet->open();
    // The first turn runs at once rather than from a timer, so with little to read the whole scan
    // can be over when scan() returns. isScanning tells whether it still goes on.
    readStep();
}

void CBUpdateFileLinksController::readStep()
{
    // No file has been looked for in this phase, so a stop here ends with an empty list. A stop in
    // scanStep keeps the missing files found up to then.
    if (m_stop) {
        m_reading.reset();
        endScan();
        return;
    }
    // True means that another turn is needed. This phase is cut by a number of records, not by
    // time as in scanStep.
    if (m_reading->readNext(ReferenceReading::kRecordsPerTurn)) {
        m_sheet->setProgress(100.0 * double(m_reading->recordsRead()) /
                                 double(m_reading->recordCount()),
                             tr("Scanning item files: %1/%2")
                                 .arg(m_reading->recordsRead())
                                 .arg(m_reading->recordCount()));
        QTimer::singleShot(0, this, &CBUpdateFileLinksController::readStep);
        return;
    }
    m_references = m_reading->takeReferences();
    m_reading.reset();
    m_sheet->setProgress(0, tr("Scanning files: 0/%1").arg(m_references.size()));
    scanStep();
}

void CBUpdateFileLinksController::showEvent(QShowEvent* event)
{
    CBWindowController::showEvent(event);
    // Opening waits for the next turn of the event loop, and the scan may end before that turn
    // comes. Hence the second test of m_scanning: without it the sheet could open after endScan
    // had already hidden it.
    if (m_scanning && !m_sheet->isVisible())
        QTimer::singleShot(0, this, [this] {
            if (m_scanning)
                m_sheet->open();
        });
}

void CBUpdateFileLinksController::scanStep()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && m_nextReference < m_references.size()) {
        // The index moves on before the test and never goes back, so an entry whose content is
        // moved into m_links is not read again. endScan then clears the whole list.
        CBFileLink& reference = m_references[m_nextReference++];
        if (FileLinkScan::isMissing(reference))
            m_links.push_back(std::move(reference));
        // The second condition avoids queuing a turn with nothing left to do: after the last file
        // the loop falls through to endScan. With 200 of 800 files done the sheet shows 25
        // percent.
        if (clock.elapsed() >= kScanStepMilliseconds && m_nextReference < m_references.size()) {
            m_sheet->setProgress(
                100.0 * double(m_nextReference) / double(m_references.size()),
                tr("Scanning files: %1/%2").arg(m_nextReference).arg(m_references.size()));
            QTimer::singleShot(0, this, &CBUpdateFileLinksController::scanStep);
            return;
        }
    }
    endScan();
}

void CBUpdateFileLinksController::endScan()
{
    m_scanning = false;
    m_references.clear();
    m_sheet->hide();
    // Read before the box is cleared, so that the chosen type survives a rescan. If no missing
    // file has that type any more, findText gives -1 and the choice falls back to entry 0, All
    // Types.
    const QString chosen = m_types->currentText();
    QStringList types;
    // Types that differ only in case share one entry, which shows the spelling met first.
    // filterOnType compares without case as well, so that entry matches all spellings.
    for (const CBFileLink& link : m_links)
        if (!types.contains(link.typeString, Qt::CaseInsensitive))
            types << link.typeString;
    types.sort(Qt::CaseInsensitive);
    // Clearing and filling the box changes its current index several times. Unblocked, each change
    // would run filterOnType on a half-built list; it is called once at the end instead.
    const QSignalBlocker block(m_types);
    m_types->clear();
    m_types->addItem(tr("All Types"));
    m_types->addItems(types);
    const int kept = m_types->findText(chosen);
    m_types->setCurrentIndex(kept > 0 ? kept : 0);
    filterOnType();
}

void CBUpdateFileLinksController::filterOnType()
{
    // Proposals made in the filtered list go back to the full list first.
    for (std::size_t i = 0; i < m_filteredIndexes.size() && i < m_filtered.size(); ++i)
        if (m_filteredIndexes[i] < m_links.size())
            m_links[m_filteredIndexes[i]] = m_filtered[i];
    m_filtered.clear();
    m_filteredIndexes.clear();
    const bool all = m_types->currentIndex() <= 0;
    // The position in m_links is kept beside each copy so that proposals find their way back. With
    // types A, B, A and the filter on A the positions are 0 and 2, so a proposal made in the
    // second row returns to m_links[2].
    for (std::size_t i = 0; i < m_links.size(); ++i)
        if (all ||
            m_links[i].typeString.compare(m_types->currentText(), Qt::CaseInsensitive) == 0) {
            m_filtered.push_back(m_links[i]);
            m_filteredIndexes.push_back(i);
        }
    reloadTable();
}

void CBUpdateFileLinksController::reloadTable()
{
    // Row n shows m_filtered[n]. update() relies on this when it uses selected row numbers as
    // positions in that list, so the table must not be sorted on its own.
    m_table->setRowCount(int(m_filtered.size()));
    for (int row = 0; row < int(m_filtered.size()); ++row) {
        const CBFileLink& link = m_filtered[std::size_t(row)];
        const QStringList cells{link.itemTitle, link.typeString, link.currentFileName,
                                link.currentFolder, link.newFolder()};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_updateAll->setEnabled(!m_filtered.empty());
    m_update->setEnabled(m_table->selectionModel()->hasSelection());
}

void CBUpdateFileLinksController::manualRepair(const QString& newBase)
{
    // Only the filtered copies get the proposal; nothing is stored in the model until update()
    // runs.
    applyManualBase(m_filtered, manualCurrentBaseFolder(m_filtered), newBase);
    reloadTable();
}

void CBUpdateFileLinksController::automaticSearch(const QString& folder)
{
    // Links are looked at, never followed: a linked folder is not searched, a linked file not
    // offered.
    m_walk = std::make_unique<QDirIterator>(
        folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    m_stop = false;
    m_sheet->setIndeterminate(true);
    m_sheet->setProgress(0, tr("Scanning..."));
    m_sheet->open();
    QTimer::singleShot(0, this, &CBUpdateFileLinksController::walkStep);
}

void CBUpdateFileLinksController::walkStep()
{
    // m_walk also serves as the sign that a search is running, and endWalk resets it, so a turn
    // that arrives after the end does nothing.
    if (!m_walk)
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && m_walk->hasNext()) {
        const QString path = m_walk->next();
        // fileInfo() describes the entry that next() has just returned, so the two calls must stay
        // in this order. Links to files are listed by the iterator and have to be left out here.
        if (!m_walk->fileInfo().isSymLink())
            offerCandidate(m_filtered, path);
        if (clock.elapsed() >= kScanStepMilliseconds) {
            m_sheet->setProgress(0, path);
            QTimer::singleShot(0, this, &CBUpdateFileLinksController::walkStep);
            return;
        }
    }
    // Reached when the tree is exhausted and also after Cancel; proposals found before a stop are
    // kept and shown.
    endWalk();
}

void CBUpdateFileLinksController::endWalk()
{
    m_walk.reset();
    m_sheet->setIndeterminate(false);
    m_sheet->hide();
    reloadTable();
}

void CBUpdateFileLinksController::update(bool selectedOnly)
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // With no row selected the whole filtered list is meant, even if selectedOnly is set. With 10
    // rows listed and 2 selected the question names 2 paths for Update and 10 for Update All.
    const bool onlySelected = selectedOnly && !rows.isEmpty();
    const int count = onlySelected ? int(rows.size()) : int(m_filtered.size());
    const int answer =
        m_alerts.ask({AlertStyle::Warning,
                      tr("Confirm update"),
                      QStringLiteral("This will update %1 file paths. Are you sure?").arg(count),
                      {},
                      {tr("No"), tr("Yes")},
                      0,
                      0});
    // The answer is the position of the button in the list above, so 1 is Yes; any other answer
    // leaves everything as it was.
    if (answer != 1)
        return;
    // The rows are collected in table order, whatever the order of selection. They are positions
    // in m_filtered, which must not be refilled until the update has ended.
    m_rowsToUpdate.clear();
    for (int row = 0; row < int(m_filtered.size()); ++row) {
        const bool chosen = std::any_of(rows.begin(), rows.end(), [row](const QModelIndex& index) {
            return index.row() == row;
        });
        if (!onlySelected || chosen)
            m_rowsToUpdate.push_back(row);
    }
    m_nextUpdate = 0;
    m_stored.clear();
    m_stop = false;
    m_updating = true;
    m_sheet->setIndeterminate(false);
    m_sheet->setProgress(0, tr("Updating..."));
    m_sheet->open();
    QTimer::singleShot(0, this, &CBUpdateFileLinksController::updateStep);
}

void CBUpdateFileLinksController::updateStep()
{
    // The stop is tested between links, so a link is either handled completely or not touched.
    if (m_stop || m_nextUpdate >= m_rowsToUpdate.size()) {
        endUpdate();
        return;
    }
    CBFileLink& link = m_filtered[std::size_t(m_rowsToUpdate[m_nextUpdate++])];
    // The old value has to be read before updatePath overwrites it. It is kept only when
    // updatePath reports success, so m_stored is both the list to put back and the count of
    // updated paths.
    model::Value before = link.item ? link.item->valueForKey(link.valueKey) : model::Value();
    if (link.updatePath())
        m_stored.push_back({link.item, link.valueKey, std::move(before)});
    m_sheet->setProgress(
        100.0 * double(m_nextUpdate) / double(m_rowsToUpdate.size()),
        QStringLiteral("Updating files: %1/%2").arg(m_nextUpdate).arg(m_rowsToUpdate.size()));
    QTimer::singleShot(0, this, &CBUpdateFileLinksController::updateStep);
}

void CBUpdateFileLinksController::endUpdate()
{
    m_updating = false;
    m_sheet->hide();
    // A cancelled update ends as a whole one does: each path stored so far is a repair of its
    // own, so it is counted, saved and left out of the rescan, and the rest stay listed.
    const int updated = int(m_stored.size());
    m_stored.clear();
    QString error;
    if (m_context.hasChanges() && !m_context.save(&error)) {
        m_context.rollback();
        m_alerts.inform(tr("Files Updated"),
                        QStringLiteral("The new paths could not be saved: %1").arg(error),
                        AlertStyle::Warning);
    } else {
        m_alerts.inform(tr("Files Updated"),
                        QStringLiteral("%1 files have been updated.").arg(updated));
    }
    // Called after a failed save as well, when the changes have already been rolled back.
    if (m_saved)
        m_saved();
    m_filteredIndexes.clear();
    // Reading the paths again from the model removes the repaired files from the list, and after a
    // rollback brings them back.
    scan();
}

} // namespace cv::exchange

#include "moc_CBUpdateFileLinksController.cpp"
