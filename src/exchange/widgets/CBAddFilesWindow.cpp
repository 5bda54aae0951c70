/*
 * Shows what an add-files controller found in a folder as a tree of check boxes and hands the
 * ticked rows back to it. The controller owns the items and the per-file or per-folder choice; the
 * window holds only widgets, and reload rebuilds the tree from the controller after a scan or a
 * change of grouping. addCheckedFiles relies on that rebuild, because it matches tree rows to the
 * controller's items by position.
 */
#include "exchange/widgets/CBAddFilesWindow.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cv::exchange
{

CBAddFilesWindow::CBAddFilesWindow(CBAddFilesControllerBase& controller, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("AddLinkFiles"));
    setWindowTitle(tr("Add or Link Files"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("filePathField"));
    auto* scanButton = new QPushButton(tr("Scan"), this);
    scanButton->setObjectName(QStringLiteral("scanButton"));
    row->addWidget(m_path);
    row->addWidget(scanButton);
    layout->addLayout(row);
    auto* perFile = new QRadioButton(tr("One item per file"), this);
    auto* perFolder = new QRadioButton(tr("One item per folder"), this);
    perFile->setChecked(true);
    // The button ids carry the meaning: 0 is one item per file and 1 one per folder, and
    // setFromFileName finds the buttons by these same numbers.
    m_titles = new QButtonGroup(this);
    m_titles->addButton(perFile, 0);
    m_titles->addButton(perFolder, 1);
    layout->addWidget(perFile);
    layout->addWidget(perFolder);
    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("filesOutlineView"));
    m_outline->setHeaderLabels({tr("Title"), tr("File")});
    m_outline->setMinimumSize(520, 280);
    layout->addWidget(m_outline);
    m_found = new QLabel(QStringLiteral("0"), this);
    m_found->setObjectName(QStringLiteral("filesFound"));
    layout->addWidget(m_found);
    auto* buttons = new QDialogButtonBox(this);
    auto* add = buttons->addButton(tr("Add Checked"), QDialogButtonBox::ActionRole);
    add->setObjectName(QStringLiteral("batchAddCheckedButton"));
    auto* close = buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(scanButton, &QPushButton::clicked, this, [this] { scan(m_path->text()); });
    connect(m_titles, &QButtonGroup::idClicked, this, [this](int id) { setFromFileName(id == 0); });
    connect(add, &QPushButton::clicked, this, &CBAddFilesWindow::addCheckedFiles);
    connect(close, &QPushButton::clicked, this, &CBWindowController::cancelWindow);
}

QString CBAddFilesWindow::filesFound() const
{
    return m_found->text();
}

void CBAddFilesWindow::scan(const QString& folder)
{
    m_path->setText(folder);
    m_controller.scan(folder);
    reload();
}

void CBAddFilesWindow::setFromFileName(bool fromFileName)
{
    m_controller.fromFileName = fromFileName;
    // setChecked does not raise idClicked, so bringing the buttons in line after a call from code
    // does not come back into this method.
    if (QAbstractButton* button = m_titles->button(fromFileName ? 0 : 1))
        button->setChecked(true);
    reload();
}

void CBAddFilesWindow::reload()
{
    // Clearing deletes the old rows together with the ticks set in them; the new rows start from
    // isChecked of the controller's items.
    m_outline->clear();
    const auto entry = [](const CBAddFilesItem& item) {
        auto* row = new QTreeWidgetItem({item.title, item.filename});
        row->setCheckState(0, item.isChecked ? Qt::Checked : Qt::Unchecked);
        return row;
    };
    if (m_controller.fromFileName) {
        for (const CBAddFilesItem& item : m_controller.shownItems())
            m_outline->addTopLevelItem(entry(item));
    } else {
        for (const CBAddFilesItem& group : m_controller.folderItems()) {
            QTreeWidgetItem* row = entry(group);
            for (const CBAddFilesItem& child : group.children)
                row->addChild(entry(child));
            m_outline->addTopLevelItem(row);
        }
        m_outline->expandAll();
    }
    // The number comes from shownItems in both views, so grouping does not turn it into a count of
    // folders.
    m_found->setText(QString::number(m_controller.shownItems().size()));
}

void CBAddFilesWindow::addCheckedFiles()
{
    std::vector<CBAddFilesItem> entries;
    const auto& source =
        m_controller.fromFileName ? m_controller.shownItems() : m_controller.folderItems();
    // Row i stands for source[i], since reload added the rows in this order: with rows 0 and 2 of
    // three ticked, entries receives source[0] and source[2]. A folder row is passed on as its
    // whole group item, children included.
    for (int i = 0; i < m_outline->topLevelItemCount() && i < int(source.size()); ++i)
        if (m_outline->topLevelItem(i)->checkState(0) == Qt::Checked)
            entries.push_back(source[std::size_t(i)]);
    if (!entries.empty())
        m_controller.addItems(entries);
}

} // namespace cv::exchange

#include "moc_CBAddFilesWindow.cpp"
