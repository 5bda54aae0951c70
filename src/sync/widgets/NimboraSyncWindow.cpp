/*
 * Lays out the main window and its three sheets for progress, changes and covers, and ties them to
 * one sync controller. Clicks go to the controller, which answers with signals that make the
 * window read its state again or show and hide a sheet. The changes and covers sheets each have a
 * table model on the controller's list, and share one set of check boxes and counts indexed by
 * action type. The widgets must all be built before the first refresh, which uses them without
 * asking whether they exist.
 */
#include "sync/widgets/NimboraSyncWindow.h"

#include "sync/CBNimboraSyncItemBase.h"
#include "sync/NimboraSyncController.h"
#include "sync/widgets/NimboraActionTableModel.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace cv::sync
{

NimboraSyncWindow::NimboraSyncWindow(NimboraSyncController& controller, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("Nimborav1"));
    // Set before the build calls, because makeSheet() copies the window title to each sheet.
    setWindowTitle(controller.nimboraName());
    buildMain();
    buildProgress();
    buildChanges();
    buildCovers();
    // Both signals lead to the same refresh, since the login and the sync state together decide
    // which buttons are usable.
    connect(&controller, &NimboraSyncController::loginChanged, this,
            &NimboraSyncWindow::refreshLogin);
    connect(&controller, &NimboraSyncController::stateChanged, this,
            &NimboraSyncWindow::refreshLogin);
    connect(&controller, &NimboraSyncController::progressChanged, this,
            &NimboraSyncWindow::refreshProgress);
    connect(&controller, &NimboraSyncController::listChanged, this,
            &NimboraSyncWindow::refreshLists);
    // Sheets are shown and hidden by these signals; no button opens one directly.
    connect(&controller, &NimboraSyncController::progressSheetChanged, this,
            [this](bool shown) { showSheet(m_progressPanel, shown); });
    connect(&controller, &NimboraSyncController::changesPanelChanged, this,
            [this](bool shown) { showSheet(m_changesPanel, shown); });
    connect(&controller, &NimboraSyncController::coversPanelChanged, this,
            [this](bool shown) { showSheet(m_coversPanel, shown); });
    // Draws the state the controller already has, as the signals only report later changes.
    refreshLogin();
    refreshLists();
}

NimboraSyncWindow::~NimboraSyncWindow() = default;

// The type is the index into the arrays, 0 to 3. Others, such as -1 or 4, give null, so a caller
// has to check.
QCheckBox* NimboraSyncWindow::categoryBox(int type) const
{
    return type >= 0 && type < 4 ? m_boxes[type] : nullptr;
}

QLabel* NimboraSyncWindow::countLabel(int type) const
{
    return type >= 0 && type < 4 ? m_counts[type] : nullptr;
}

// The sheet is a child of this window and is deleted with it. Window modality blocks this window
// while the sheet is open but leaves unrelated windows of the program usable.
QDialog* NimboraSyncWindow::makeSheet(const QString& name)
{
    auto* sheet = new QDialog(this);
    sheet->setObjectName(name);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(windowTitle());
    return sheet;
}

void NimboraSyncWindow::buildMain()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(m_controller.nimboraName()), this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(
        QStringLiteral("Make TAV Cloud like this database (upload), or this database like TAV "
                       "Cloud (download). Every change is listed for you to review first."),
        this));

    auto* account = new QHBoxLayout;
    m_loggedInLabel = new QLabel(this);
    m_userLabel = new QLabel(this);
    m_userLabel->setObjectName(QStringLiteral("userName"));
    m_loginButton = new QPushButton(QStringLiteral("Login"), this);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    // Its text and enabled state come from refreshLogin(), so it is created without a label.
    m_linkButton = new QPushButton(this);
    m_linkButton->setFlat(true);
    account->addWidget(m_loggedInLabel);
    account->addWidget(m_userLabel);
    account->addStretch();
    account->addWidget(m_loginButton);
    account->addWidget(m_linkButton);
    layout->addLayout(account);

    // Explains why the download button may be unavailable; refreshLogin() decides whether it
    // shows.
    m_revisionMessage = new QLabel(
        QStringLiteral("Downloading is possible once this collection has been uploaded to TAV "
                       "Cloud (or found unchanged) with this version of the program."),
        this);
    m_revisionMessage->setWordWrap(true);
    layout->addWidget(m_revisionMessage);

    auto* buttons = new QHBoxLayout;
    m_upButton = new QPushButton(QStringLiteral("Upload To TAV Cloud"), this);
    m_upButton->setObjectName(QStringLiteral("syncUp"));
    m_downButton = new QPushButton(QStringLiteral("Download From TAV Cloud"), this);
    m_downButton->setObjectName(QStringLiteral("syncDown"));
    auto* details = new QPushButton(QStringLiteral("Show Details"), this);
    auto* faq = new QPushButton(QStringLiteral("FAQ"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_upButton);
    buttons->addWidget(m_downButton);
    buttons->addStretch();
    buttons->addWidget(details);
    buttons->addWidget(faq);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_upButton, &QPushButton::clicked, &m_controller, &NimboraSyncController::syncUp);
    connect(m_downButton, &QPushButton::clicked, &m_controller, &NimboraSyncController::syncDown);
    connect(m_loginButton, &QPushButton::clicked, &m_controller, &NimboraSyncController::login);
    connect(m_linkButton, &QPushButton::clicked, &m_controller,
            &NimboraSyncController::openWebsite);
    connect(details, &QPushButton::clicked, &m_controller,
            &NimboraSyncController::updateDetailsButtonClicked);
    connect(faq, &QPushButton::clicked, &m_controller, &NimboraSyncController::openFaq);
    // Set once here, while the link button's state is read again on each refreshLogin().
    faq->setEnabled(m_controller.hasWebsite());
    connect(close, &QPushButton::clicked, this, [this] { done(kClosed); });
    resize(620, 220);
}

void NimboraSyncWindow::buildProgress()
{
    m_progressPanel = makeSheet(QStringLiteral("progressPanel"));
    auto* layout = new QVBoxLayout(m_progressPanel);
    m_progressMessage = new QLabel(m_progressPanel);
    m_progressBar = new QProgressBar(m_progressPanel);
    // Progress comes as a fraction and is shown in thousandths; see refreshProgress().
    m_progressBar->setRange(0, 1000);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_progressPanel);
    layout->addWidget(m_progressMessage);
    layout->addWidget(m_progressBar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, &m_controller, &NimboraSyncController::cancel);
    // Closing the sheet with Escape is a cancel too.
    connect(m_progressPanel, &QDialog::rejected, this, [this] {
        // The test keeps a sheet closed after the controller has ended its progress from
        // cancelling again.
        if (m_controller.progressShown())
            m_controller.cancel();
    });
    m_progressPanel->resize(420, 110);
}

void NimboraSyncWindow::buildChanges()
{
    m_changesPanel = makeSheet(QStringLiteral("changesPanel"));
    auto* layout = new QVBoxLayout(m_changesPanel);
    m_changesHeader = new QLabel(m_changesPanel);
    layout->addWidget(m_changesHeader);
    // The model belongs to the window and the table to the sheet. The table does not own its
    // model, so the model needs this parent to be deleted.
    m_actionsModel =
        new NimboraActionTableModel(m_controller, NimboraActionTableModel::Kind::Actions, this);
    m_actionsTable = new QTableView(m_changesPanel);
    m_actionsTable->setObjectName(QStringLiteral("intendedActions"));
    m_actionsTable->setModel(m_actionsModel);
    m_actionsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_actionsTable->verticalHeader()->hide();
    m_actionsTable->horizontalHeader()->setStretchLastSection(true);
    m_actionsTable->verticalHeader()->setDefaultSectionSize(22);
    // The first two columns hold just the tick and the icon and have no header text, so they are
    // kept narrow.
    m_actionsTable->horizontalHeader()->resizeSection(0, 28);
    m_actionsTable->horizontalHeader()->resizeSection(1, 28);
    layout->addWidget(m_actionsTable);

    auto* boxes = new QHBoxLayout;
    // The position is the action type handed to the controller: 0 removes, 1 adds, 2 updates.
    // Reordering the names would make a box tick the wrong kind of action. The box for covers is
    // made in buildCovers().
    const char* names[] = {"Remove", "Add", "Update"};
    for (int type = 0; type < 3; ++type) {
        m_boxes[type] = new QCheckBox(QString::fromLatin1(names[type]), m_changesPanel);
        m_counts[type] = new QLabel(m_changesPanel);
        boxes->addWidget(m_boxes[type]);
        boxes->addWidget(m_counts[type]);
        boxes->addSpacing(12);
        // clicked comes from the user only, unlike toggled. That lets refreshLists() call
        // setChecked() without the change coming back here and ticking or clearing a whole group.
        // The type is captured by value because the loop variable is gone when the click arrives.
        connect(m_boxes[type], &QCheckBox::clicked, this,
                [this, type](bool on) { m_controller.setAllSyncItemsChecked(on, type); });
    }
    boxes->addStretch();
    layout->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_changesPanel);
    // Has no text yet: refreshLists() sets the title the controller gives.
    m_actionButton = new QPushButton(m_changesPanel);
    m_actionButton->setObjectName(QStringLiteral("startUploadOrDownload"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_actionButton);
    layout->addLayout(buttons);
    // Only tells the controller; the sheet is hidden when changesPanelChanged arrives with false.
    connect(cancel, &QPushButton::clicked, &m_controller, &NimboraSyncController::endChangesSheet);
    // Escape closes the sheet without the Cancel button, so the controller has to be told. It is
    // told only while it is still reviewing, so that a later state is not ended by mistake.
    connect(m_changesPanel, &QDialog::rejected, this, [this] {
        if (m_controller.state() == NimboraSyncController::State::Reviewing)
            m_controller.endChangesSheet();
    });
    connect(m_actionButton, &QPushButton::clicked, &m_controller,
            &NimboraSyncController::startUploadOrDownload);
    // A click on any cell of a row toggles its tick, not just one in the tick column.
    connect(m_actionsTable, &QTableView::clicked, this, [this] { rowsClicked(m_actionsTable); });
    m_changesPanel->resize(640, 420);
}

void NimboraSyncWindow::buildCovers()
{
    m_coversPanel = makeSheet(QStringLiteral("coversPanel"));
    auto* layout = new QVBoxLayout(m_coversPanel);
    layout->addWidget(new QLabel(QStringLiteral("Covers to upload"), m_coversPanel));
    // Works on the same controller list as the actions model, but has rows only while the covers
    // table is the current one.
    m_coversModel =
        new NimboraActionTableModel(m_controller, NimboraActionTableModel::Kind::Covers, this);
    m_coversTable = new QTableView(m_coversPanel);
    m_coversTable->setObjectName(QStringLiteral("coverActions"));
    m_coversTable->setModel(m_coversModel);
    m_coversTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_coversTable->verticalHeader()->hide();
    m_coversTable->horizontalHeader()->setStretchLastSection(true);
    m_coversTable->horizontalHeader()->resizeSection(0, 28);
    m_coversTable->horizontalHeader()->resizeSection(1, 28);
    layout->addWidget(m_coversTable);
    auto* row = new QHBoxLayout;
    // Stored in the same arrays as the boxes of the changes sheet, so refreshLists() and
    // categoryBox() treat it no differently.
    m_boxes[kNimboraUploadCover] = new QCheckBox(QStringLiteral("Upload Cover"), m_coversPanel);
    m_counts[kNimboraUploadCover] = new QLabel(m_coversPanel);
    row->addWidget(m_boxes[kNimboraUploadCover]);
    row->addWidget(m_counts[kNimboraUploadCover]);
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_coversPanel);
    auto* upload = new QPushButton(QStringLiteral("Upload Covers"), m_coversPanel);
    row->addWidget(cancel);
    row->addWidget(upload);
    layout->addLayout(row);
    // Uses clicked for the same reason as in buildChanges(): a refresh must not tick or clear the
    // covers.
    connect(m_boxes[kNimboraUploadCover], &QCheckBox::clicked, this,
            [this](bool on) { m_controller.setAllSyncItemsChecked(on, kNimboraUploadCover); });
    // Unlike the other two sheets, this one has no handler for rejected, so the controller hears
    // of a cancel through this button.
    connect(cancel, &QPushButton::clicked, &m_controller,
            &NimboraSyncController::endUploadCoversSheet);
    connect(upload, &QPushButton::clicked, &m_controller,
            &NimboraSyncController::startUploadCovers);
    connect(m_coversTable, &QTableView::clicked, this, [this] { rowsClicked(m_coversTable); });
    m_coversPanel->resize(680, 420);
}

// Toggles the whole selection, not just the row under the mouse: with rows 2, 3 and 4 selected the
// controller gets all three. The numbers are collected before the call, because a model reset that
// follows from it clears the selection and makes the indexes invalid.
void NimboraSyncWindow::rowsClicked(QTableView* table)
{
    QList<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.append(index.row());
    m_controller.toggleRows(rows);
}

void NimboraSyncWindow::refreshLogin()
{
    m_loggedInLabel->setText(m_controller.loggedInLabel());
    m_userLabel->setText(m_controller.loggedInUser());
    // Without an account window there is nothing the Login button could open.
    m_loginButton->setVisible(m_controller.loggedInUser().isEmpty() && m_controller.canLogin());
    m_linkButton->setText(m_controller.linkText());
    m_linkButton->setEnabled(m_controller.hasWebsite());
    // The two directions have separate conditions, so uploading can be possible while downloading
    // is not.
    m_upButton->setEnabled(m_controller.syncButtonsEnabled());
    m_downButton->setEnabled(m_controller.downSyncButtonEnabled());
    // The controller says whether the message is hidden, hence the negation.
    m_revisionMessage->setVisible(!m_controller.revisionMessageHidden());
}

void NimboraSyncWindow::refreshProgress()
{
    m_progressMessage->setText(m_controller.progressMessage());
    // 0.5 becomes 500 of 1000; the conversion cuts off what is left after the third decimal.
    m_progressBar->setValue(int(m_controller.progressState() * 1000));
}

void NimboraSyncWindow::refreshLists()
{
    // Boxes and counts are made by two different build methods, so each slot is tested before use.
    for (int type = 0; type < 4; ++type) {
        if (m_boxes[type])
            m_boxes[type]->setChecked(m_controller.boxChecked(type));
        if (m_counts[type])
            m_counts[type]->setText(m_controller.countLabel(type));
    }
    m_changesHeader->setText(QStringLiteral("<b>%1</b>").arg(m_controller.changesHeader()));
    m_actionButton->setText(m_controller.actionButtonTitle());
    // Both models are reset because a switch of the current table empties one and fills the other
    // at the same moment. The reset also drops the selection in both views.
    m_actionsModel->reload();
    m_coversModel->reload();
}

void NimboraSyncWindow::showSheet(QDialog* sheet, bool shown)
{
    if (shown) {
        // Lists and progress are read again before opening, so the sheet does not first appear
        // with the values of an earlier run.
        refreshLists();
        refreshProgress();
        sheet->open();
    } else {
        // hide() does not emit rejected, so a sheet taken down by the controller does not run the
        // Escape handlers and cancel the work. reject() here would do that.
        sheet->hide();
    }
}

} // namespace cv::sync

#include "moc_NimboraSyncWindow.cpp"
