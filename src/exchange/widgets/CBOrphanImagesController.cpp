#include "exchange/widgets/CBOrphanImagesController.h"

#include "foundation/Alerts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cv::exchange
{

namespace
{

enum Column { Checked, FileName, Path, Size };

} // namespace

CBOrphanImagesController::CBOrphanImagesController(OrphanImages orphans, Alerts& alerts,
                                                   QString databasePath, QWidget* parent)
    : CBWindowController(parent)
    , m_orphans(std::move(orphans))
    , m_alerts(alerts)
{
    setObjectName(QStringLiteral("OrphanImages"));
    setWindowTitle(tr("Remove Unused Images"));
    auto* layout = new QVBoxLayout(this);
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
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("imagesTableView"));
    m_table->setHorizontalHeaderLabels({QString(), tr("File Name"), tr("Path"), tr("Size")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(Checked, 30);
    m_table->setColumnWidth(FileName, 180);
    m_table->setColumnWidth(Path, 300);
    m_thumbnails = new QListWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("imagesBrowserView"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setIconSize(QSize(96, 96));
    m_thumbnails->setResizeMode(QListView::Adjust);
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

    connect(m_selectAll, &QCheckBox::clicked, this, &CBOrphanImagesController::selectAll);
    connect(rescan, &QPushButton::clicked, this, &CBOrphanImagesController::scan);
    connect(m_delete, &QPushButton::clicked, this, &CBOrphanImagesController::removeImages);
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == Checked)
            setChecked(item->row(), item->checkState() == Qt::Checked);
    });
    connect(m_table, &QTableWidget::currentCellChanged, m_thumbnails,
            [this](int current) { m_thumbnails->setCurrentRow(current); });
    connect(m_thumbnails, &QListWidget::currentRowChanged, m_table,
            [this](int current) { m_table->selectRow(current); });
    scan();
}

void CBOrphanImagesController::scan()
{
    m_items = m_orphans.scan();
    m_selectAll->setChecked(false);
    reload();
}

void CBOrphanImagesController::reload()
{
    m_filling = true;
    m_table->setRowCount(int(m_items.size()));
    m_thumbnails->clear();
    for (int row = 0; row < int(m_items.size()); ++row) {
        const CBOrphanImageItem& image = m_items[std::size_t(row)];
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(image.isChecked ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, Checked, check);
        m_table->setItem(row, FileName, new QTableWidgetItem(image.fileName()));
        m_table->setItem(row, Path, new QTableWidgetItem(image.path));
        m_table->setItem(row, Size, new QTableWidgetItem(megabytes(image.size)));
        QImageReader reader(image.fullPath);
        reader.setScaledSize(QSize(96, 96));
        m_thumbnails->addItem(
            new QListWidgetItem(QIcon(QPixmap::fromImage(reader.read())), image.fileName()));
    }
    m_filling = false;
    updateLabels();
}

void CBOrphanImagesController::updateLabels()
{
    m_count->setText(countLabel());
    m_size->setText(sizeLabel());
    m_delete->setEnabled(deleteEnabled());
}

QString CBOrphanImagesController::countLabel() const
{
    return OrphanImages::countLabel(m_items);
}

QString CBOrphanImagesController::sizeLabel() const
{
    return OrphanImages::sizeLabel(m_items);
}

bool CBOrphanImagesController::deleteEnabled() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const CBOrphanImageItem& item) { return item.isChecked; });
}

void CBOrphanImagesController::setChecked(int row, bool checked)
{
    if (row < 0 || row >= int(m_items.size()))
        return;
    m_items[std::size_t(row)].isChecked = checked;
    // A click on one of several selected rows sets them all.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        if (index.row() < int(m_items.size()))
            m_items[std::size_t(index.row())].isChecked = checked;
    reload();
}

void CBOrphanImagesController::selectAll(bool checked)
{
    for (CBOrphanImageItem& item : m_items)
        item.isChecked = checked;
    reload();
}

void CBOrphanImagesController::removeImages()
{
    const int checked = int(std::count_if(m_items.begin(), m_items.end(),
                                          [](const auto& item) { return item.isChecked; }));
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
    if (answer != 0)
        return;
    const QStringList failed = m_orphans.removeImages(m_items);
    reload();
    if (!failed.isEmpty())
        m_alerts.inform(tr("Delete Selected Images"),
                        tr("These files could not be moved to the trash: %1")
                            .arg(failed.join(QStringLiteral(", "))),
                        AlertStyle::Warning);
}

} // namespace cv::exchange
