/*
 * Builds the preferences dialog as an outline beside a scroll area and keeps the two in step
 * through the outline's selection. The show methods only look up an item and make it current; the
 * selection signal then leads to selectionChanged, which finds the page by the number stored in
 * the item and has buildScreen generate it. The constructor depends on that path: the outline must
 * be filled and the signal connected before the first page is selected, or the page area would
 * stay empty.
 */
#include "document/widgets/CBPreferences2Controller.h"

#include "document/PrefRecords.h"
#include "document/widgets/PrefLayoutViews.h"
#include "document/widgets/PrefPageBuilder.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cv::document
{

namespace
{

// The number under this role in column 0 is the only link from an outline item back to its page;
// itemForPage and selectionChanged both read it.
constexpr int kPageRole = Qt::UserRole;

QTreeWidgetItem* makeItem(const PrefPage& page)
{
    auto* item = new QTreeWidgetItem(QStringList{page.label});
    item->setData(0, kPageRole, page.idNumber);
    return item;
}

} // namespace

CBPreferences2Controller::CBPreferences2Controller(PrefWindowServices services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_pages(PrefPages::comicPages(PrefRecords::comicItemNoun()))
    , m_outline(new QTreeWidget(this))
    , m_screenLabel(new QLabel(this))
    , m_screen(new QScrollArea(this))
{
    setWindowTitle(tr("Preferences"));
    setObjectName(QStringLiteral("Preferences2"));

    m_outline->setObjectName(QStringLiteral("prefMenu"));
    m_outline->setColumnCount(1);
    m_outline->header()->hide();
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setMinimumWidth(230);

    QFont titleFont = m_screenLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_screenLabel->setFont(titleFont);
    m_screenLabel->setObjectName(QStringLiteral("screenLabel"));
    m_screen->setObjectName(QStringLiteral("screen"));
    m_screen->setWidgetResizable(true);
    m_screen->setFrameShape(QFrame::NoFrame);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(m_screenLabel);
    rightLayout->addWidget(m_screen, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_outline);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // Every change is stored as it is made, so the window only needs a way to close.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close button has the reject role, so the box reports it as rejected(); the dialog still
    // ends as accepted because there is nothing to undo.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(900, 680);

    fillOutline();
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this,
            &CBPreferences2Controller::selectionChanged);
    connect(m_outline, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_outline->expandRecursively(m_outline->indexFromItem(item));
    });
    selectPage(PrefPages::kBehaviour);
}

CBPreferences2Controller::~CBPreferences2Controller()
{
    // Sent while the members and child widgets still exist; they go only after this body ends, so
    // a receiver can still use the window here.
    emit releasePreferences();
}

void CBPreferences2Controller::showOnlineSearch()
{
    selectPage(PrefPages::kOnlineSearch);
}

void CBPreferences2Controller::showAutoCapitalization()
{
    selectPage(PrefPages::kAutoCapitalization);
}

void CBPreferences2Controller::showRecognizedArticles()
{
    selectPage(PrefPages::kRecognizedArticles);
}

void CBPreferences2Controller::showFolders()
{
    selectPage(PrefPages::kFolders);
}

bool CBPreferences2Controller::selectPage(int idNumber)
{
    QTreeWidgetItem* item = itemForPage(idNumber);
    if (!item)
        return false;
    // Selecting the page already shown changes no selection, so no signal comes and the page is
    // not rebuilt; the answer is still true.
    m_outline->setCurrentItem(item);
    return true;
}

QWidget* CBPreferences2Controller::pageArea() const
{
    return m_screen->widget();
}

void CBPreferences2Controller::fillOutline()
{
    // Only two levels go into the outline; children of a child page would not appear.
    for (const PrefPage& top : m_pages.topLevel()) {
        QTreeWidgetItem* item = makeItem(top);
        for (const PrefPage& child : top.children)
            item->addChild(makeItem(child));
        m_outline->addTopLevelItem(item);
    }
    m_outline->expandAll();
}

void CBPreferences2Controller::selectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_outline->selectedItems();
    // With nothing selected, the page built last stays on show.
    if (selected.isEmpty())
        return;
    if (const PrefPage* page = m_pages.page(selected.constFirst()->data(0, kPageRole).toInt()))
        buildScreen(*page);
}

void CBPreferences2Controller::buildScreen(const PrefPage& page)
{
    // Set before the build because the record lookup and the page's object name below both read
    // it.
    m_currentScreen = page.idText();
    m_screenLabel->setText(page.label);
    const PrefPageBuilder builder(m_services, [this](const QString& name, QWidget* parent) {
        return PrefLayoutViews::make(name, m_services, parent);
    });
    // The old page goes at once: its controls are bound to the same settings as the new ones.
    delete m_screen->takeWidget();
    QWidget* screen = builder.build(
        PrefRecords::recordsForPage(m_currentScreen, PrefRecords::comicItemNoun()), m_screen);
    screen->setObjectName(QStringLiteral("page%1").arg(m_currentScreen));
    if (m_services.pageExtras) {
        // The builder ends each page with a stretch: with three items before it the count is 4,
        // and the extra part goes in at index 3.
        auto* layout = qobject_cast<QVBoxLayout*>(screen->layout());
        if (QWidget* extra = m_services.pageExtras(page.idNumber, screen); extra && layout)
            layout->insertWidget(layout->count() - 1, extra); // above the closing stretch
    }
    // The scroll area owns the page from here on, until the next call takes it out and deletes it.
    m_screen->setWidget(screen);
}

QTreeWidgetItem* CBPreferences2Controller::itemForPage(int idNumber) const
{
    // Visits parents and children alike; a number that is not found gives null, which selectPage
    // turns into false.
    for (QTreeWidgetItemIterator it(m_outline); *it; ++it) {
        if ((*it)->data(0, kPageRole).toInt() == idNumber)
            return *it;
    }
    return nullptr;
}

} // namespace cv::document

#include "moc_CBPreferences2Controller.cpp"
