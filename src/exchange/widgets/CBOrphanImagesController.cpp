/*
 * Lists the unused files of the image folder and sends the ticked ones to the trash, with one
 * model feeding both the table and the thumbnail view. The ticks live in the model: a click on a
 * box comes in as checkToggled, setChecked widens it to the selected rows, and the model answers
 * with checkedChanged, which refreshes the labels and the Delete button. scan and removeImages
 * replace the model's whole list. The two views are tied together by their current row.
 */
#include "exchange/widgets/CBOrphanImagesController.h"

#include "foundation/Alerts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace cv::exchange
{

CBOrphanImagesController::CBOrphanImagesController(OrphanImages orphans, Alerts& alerts,
                                                   QString databasePath, QWidget* parent)
    : CBWindowController(parent)
    , m_orphans(std::move(orphans))
    , m_alerts(alerts)
{
    setObjectName(QStringLiteral("OrphanImages"));
    setWindowTitle(tr("Remove Unused Images"));
    auto* layout = new QVBoxLayout(this);
    // The path is asked of m_orphans, as the constructor's argument has been moved from by now.
    auto* warning = new QLabel(tr("Image folder: %1").arg(m_orphans.directoryPath()), this);
    warning->setObjectName(QStringLiteral("warningField"));
    warning->setWordWrap(true);
    auto* warning2 = new QLabel(tr("Database: %1").arg(databasePath), this);
    warning2->setObjectName(QStringLiteral("warningField2"));
    warning2->setWordWrap(true);
    layout->addWidget(warning);
    layout->addWidget(warning2);
    if (m_orphans.isExternal()) {
        // Other databases may keep their images in the same folder: they would look unused here.
        auto* shared = new QLabel(tr("Images of other databases that share this folder are "
                                     "listed too: check only what you know to be unused."),
                                  this);
        shared->setObjectName(QStringLiteral("sharedFolderWarning"));
        shared->setWordWrap(true);
        layout->addWidget(shared);
    }

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabView"));
    m_model = new OrphanImagesModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("imagesTableView"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The thumbnail column is left to the icon view, which shows it as its model column.
    m_table->setColumnHidden(OrphanImagesModel::Thumbnail, true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setColumnWidth(OrphanImagesModel::Checked, 30);
    m_table->setColumnWidth(OrphanImagesModel::FileName, 180);
    m_table->setColumnWidth(OrphanImagesModel::Path, 300);
    m_thumbnails = new QListView(this);
    m_thumbnails->setObjectName(QStringLiteral("imagesBrowserView"));
    m_thumbnails->setModel(m_model);
    m_thumbnails->setModelColumn(OrphanImagesModel::Thumbnail);
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setIconSize(
        QSize(OrphanImagesModel::kThumbnailSize, OrphanImagesModel::kThumbnailSize));
    m_thumbnails->setGridSize(
        QSize(OrphanImagesModel::kThumbnailSize + 40, OrphanImagesModel::kThumbnailSize + 40));
    // Every cell is as large as the grid: the view never asks a row for its size, and so never
    // reads a thumbnail it does not show.
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setResizeMode(QListView::Adjust);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(m_table, tr("List"));
    tabs->addTab(m_thumbnails, tr("Thumbnails"));
    tabs->setMinimumSize(640, 320);
    layout->addWidget(tabs);

    auto* row = new QHBoxLayout;
    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("sizeLabel"));
    row->addWidget(m_selectAll);
    row->addStretch();
    row->addWidget(m_count);
    row->addWidget(m_size);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    auto* rescan = buttons->addButton(tr("Scan Again"), QDialogButtonBox::ActionRole);
    rescan->setObjectName(QStringLiteral("scanButton"));
    m_delete = buttons->addButton(tr("Delete Selected Images"), QDialogButtonBox::ActionRole);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_delete->setStyleSheet(QStringLiteral("color: red; font-size: 13pt;"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);

    // clicked is raised by the user's click and not by setChecked, so scan can clear this box
    // without unticking rows through selectAll.
    connect(m_selectAll, &QCheckBox::clicked, this, &CBOrphanImagesController::selectAll);
    connect(rescan, &QPushButton::clicked, this, &CBOrphanImagesController::scan);
    connect(m_delete, &QPushButton::clicked, this, &CBOrphanImagesController::removeImages);
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    // The model reports the click and leaves the choice of rows to setChecked. updateLabels runs
    // on checkedChanged alone, so the methods that change the model do not call it.
    connect(m_model, &OrphanImagesModel::checkToggled, this, &CBOrphanImagesController::setChecked);
    connect(m_model, &OrphanImagesModel::checkedChanged, this,
            &CBOrphanImagesController::updateLabels);
    // The views have a selection model once setModel has been called on them, so these two links
    // cannot be made earlier. From the table to the thumbnails only the current item is passed on,
    // with its column changed to the one the icon view shows.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, m_thumbnails,
            [this](const QModelIndex& current) {
                m_thumbnails->setCurrentIndex(
                    m_model->index(current.row(), OrphanImagesModel::Thumbnail));
            });
    connect(m_thumbnails->selectionModel(), &QItemSelectionModel::currentRowChanged, m_table,
            [this](const QModelIndex& current) {
                // Ends the echo: when the table itself started the change, its current row is
                // already this one, and selectRow could cut a selection of several rows down to
                // one.
                if (current.row() != m_table->currentIndex().row())
                    m_table->selectRow(current.row());
            });
    scan();
}

// Reads the folder again and replaces the list. The Select All box is cleared because it described
// the previous list.
void CBOrphanImagesController::scan()
{
    m_model->setItems(m_orphans.scan());
    m_selectAll->setChecked(false);
}

// The whole list, ticked or not: a caller picks out the files to remove by isChecked.
const std::vector<CBOrphanImageItem>& CBOrphanImagesController::imagesToRemove() const
{
    return m_model->items();
}

void CBOrphanImagesController::updateLabels()
{
    m_count->setText(countLabel());
    m_size->setText(sizeLabel());
    m_delete->setEnabled(deleteEnabled());
}

QString CBOrphanImagesController::countLabel() const
{
    return OrphanImages::countLabel(m_model->items());
}

QString CBOrphanImagesController::sizeLabel() const
{
    return OrphanImages::sizeLabel(m_model->items());
}

// An empty list gives false, so the Delete button is off when nothing was found as well as when
// nothing is ticked.
bool CBOrphanImagesController::deleteEnabled() const
{
    const std::vector<CBOrphanImageItem>& items = m_model->items();
    return std::any_of(items.begin(), items.end(),
                       [](const CBOrphanImageItem& item) { return item.isChecked; });
}

void CBOrphanImagesController::setChecked(int row, bool checked)
{
    // A click on one of several selected rows sets them all.
    std::vector<int> rows{row};
    // The clicked row is in the list even when nothing is selected, and appears twice when it is
    // selected itself: a click on row 4 with rows 4 to 6 selected gives 4, 4, 5, 6.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    m_model->setChecked(rows, checked);
}

void CBOrphanImagesController::selectAll(bool checked)
{
    m_model->setAllChecked(checked);
}

void CBOrphanImagesController::removeImages()
{
    const int checked = int(std::count_if(m_model->items().begin(), m_model->items().end(),
                                          [](const auto& item) { return item.isChecked; }));
    // The button is disabled without ticks, but a direct call can still arrive with none; no
    // question is asked then.
    if (checked == 0)
        return;
    const int answer = m_alerts.ask(
        {AlertStyle::Warning,
         tr("Delete Selected Images"),
         QStringLiteral("The selected %1 image files will be deleted and moved to the trash. "
                        "Are you sure?")
             .arg(checked),
         {},
         {tr("Yes"), tr("No")},
         0,
         1});
    // Yes is entry 0 of the titles; a different answer leaves the files and the ticks as they are.
    if (answer != 0)
        return;
    // The removal works on a copy, which then replaces the model's list, so the views show what it
    // left before the failures are reported.
    std::vector<CBOrphanImageItem> items = m_model->items();
    const QStringList failed = m_orphans.removeImages(items);
    m_model->setItems(std::move(items));
    if (!failed.isEmpty())
        m_alerts.inform(tr("Delete Selected Images"),
                        tr("These files could not be moved to the trash: %1")
                            .arg(failed.join(QStringLiteral(", "))),
                        AlertStyle::Warning);
}

} // namespace cv::exchange

#include "moc_CBOrphanImagesController.cpp"
