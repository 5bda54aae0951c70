/*
 * Lays out a two-pane window over a controller and keeps the two in step. Widget signals call the
 * controller, and its change signals make the window read the state back and redraw. The
 * constructor wires everything and draws a first state; load() must follow to fill in the
 * keywords. Changes made by code must not come back as user input, so the handlers compare values,
 * listen to signals that only the user causes, or block signals.
 */
#include "online/widgets/SearchImagesWindow.h"

#include "online/SearchImagesController.h"
#include "online/widgets/CropImageView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace cv
{

namespace
{

constexpr int kCheckBoxColumns = 3;
constexpr int kThumbnailSide = SearchImagesController::kThumbnailSide;

QIcon placeholderIcon()
{
    // Multiplying first matters in integer arithmetic: a side of 100 gives a width of 66, while 2
    // / 3 taken first would give 0.
    QPixmap pixmap(kThumbnailSide * 2 / 3, kThumbnailSide);
    pixmap.fill(Qt::lightGray);
    return QIcon(pixmap);
}

} // namespace

SearchImagesWindow::SearchImagesWindow(SearchImagesController& controller, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_searchPanel(new QGroupBox(tr("Keywords"), this))
    , m_checkBoxGrid(new QGridLayout)
    , m_searchField(new QLineEdit(this))
    , m_searchButton(new QPushButton(this))
    , m_thumbnails(new QListView(this))
    , m_model(new QStandardItemModel(this))
    , m_bottomLabel(new QLabel(this))
    , m_poweredLabel(new QLabel(this))
    , m_imageView(new CropImageView(this))
    , m_cropButton(new QPushButton(tr("Crop"), this))
    , m_useButton(new QPushButton(tr("Use"), this))
    , m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Search Cover Images"));
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_bottomLabel->setObjectName(QStringLiteral("bottomLabel"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_cropButton->setObjectName(QStringLiteral("cropButton"));
    m_useButton->setObjectName(QStringLiteral("useButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* panelLayout = new QVBoxLayout(m_searchPanel);
    // The grid was created without a parent; adding it here hands it to the panel's layout.
    panelLayout->addLayout(m_checkBoxGrid);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(m_searchButton);
    panelLayout->addLayout(searchRow);

    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_thumbnails->setResizeMode(QListView::Adjust);
    m_thumbnails->setMovement(QListView::Static);
    // The view may then measure one item and use that size for the rest, which keeps a long result
    // list quick to lay out.
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setWordWrap(true);
    m_thumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_thumbnails->setSelectionMode(QAbstractItemView::SingleSelection);
    m_thumbnails->setModel(m_model);

    auto* left = new QVBoxLayout;
    left->addWidget(m_searchPanel);
    left->addWidget(m_thumbnails, 1);
    left->addWidget(m_bottomLabel);
    left->addWidget(m_poweredLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cropButton);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_useButton);
    auto* right = new QVBoxLayout;
    right->addWidget(m_imageView, 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    m_useButton->setDefault(true);

    // textEdited fires for typing but not for setText(), so text that comes from the controller is
    // not sent back to it.
    connect(m_searchField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controller.setSearchText(text); });
    // Return is ignored while a search runs, unlike the button below, which calls search() in
    // either state.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (!m_controller.isSearching())
            m_controller.search();
    });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { m_controller.search(); });
    connect(m_thumbnails->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Skips a row the controller already has as its current one, so it is not asked to
                // select it twice. An invalid index is passed on as -1.
                if (current.row() != m_controller.currentIndex())
                    m_controller.selectResult(current.isValid() ? current.row() : -1);
            });
    // Neither a double-click nor Use closes the window directly; it closes when the controller
    // sends closeRequested.
    connect(m_thumbnails, &QListView::doubleClicked, this, [this] { m_controller.useImage(); });
    connect(m_cropButton, &QPushButton::clicked, this,
            [this] { m_controller.cropImage(m_imageView->selection()); });
    connect(m_useButton, &QPushButton::clicked, this, [this] { m_controller.useImage(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &CBWindowController::cancelWindow);

    connect(&m_controller, &SearchImagesController::searchTextChanged, this, [this] {
        // The user's own typing returns through this signal. Setting the same text again would
        // move the cursor to the end in the middle of an edit.
        if (m_searchField->text() != m_controller.searchText())
            m_searchField->setText(m_controller.searchText());
    });
    connect(&m_controller, &SearchImagesController::searchStateChanged, this,
            &SearchImagesWindow::showSearchState);
    connect(&m_controller, &SearchImagesController::resultsChanged, this,
            &SearchImagesWindow::showResults);
    connect(&m_controller, &SearchImagesController::thumbnailLoaded, this,
            &SearchImagesWindow::showThumbnail);
    connect(&m_controller, &SearchImagesController::pictureChanged, this,
            &SearchImagesWindow::showPicture);
    connect(&m_controller, &SearchImagesController::closeRequested, this,
            &CBWindowController::commitWindow);

    resize(900, 620);
    // The controller may have held its state before the signals were connected, so it is drawn
    // once without waiting for a change.
    showSearchState();
    showPicture();
}

void SearchImagesWindow::load(bool autoStart)
{
    m_searchPanel->setVisible(!m_controller.hideSearchPanel());
    m_poweredLabel->setText(m_controller.poweredString());
    m_poweredLabel->setVisible(!m_controller.poweredString().isEmpty());
    // The boxes and the text field are filled from what the controller holds after loading, so
    // both come after this call, and the search comes last.
    m_controller.load(false);
    buildCheckBoxes();
    m_searchField->setText(m_controller.searchText());
    if (autoStart)
        m_controller.search();
}

void SearchImagesWindow::buildCheckBoxes()
{
    // Makes a repeated load() possible: the old boxes are deleted, which also takes them out of
    // the grid, before new ones are added.
    qDeleteAll(m_checkBoxes);
    m_checkBoxes.clear();
    const QList<CBImageKeyword> keywords = m_controller.keywords();
    const QList<bool> states = m_controller.checkBoxStates();
    // The two lists are paired by position; if their lengths differ, the surplus entries get no
    // box.
    for (int i = 0; i < keywords.size() && i < states.size(); ++i) {
        auto* box = new QCheckBox(keywords.at(i).KeywordValue(), m_searchPanel);
        box->setChecked(states.at(i));
        // clicked, not toggled: only the user's change edits the search text.
        connect(box, &QCheckBox::clicked, this,
                [this, i](bool on) { m_controller.checkClicked(i, on); });
        // Fills the grid row by row: with three columns, i = 4 lands in row 1, column 1.
        m_checkBoxGrid->addWidget(box, i / kCheckBoxColumns, i % kCheckBoxColumns);
        m_checkBoxes.append(box);
    }
}

void SearchImagesWindow::showSearchState()
{
    m_searchButton->setText(m_controller.searchButtonTitle());
    m_bottomLabel->setText(m_controller.isSearching() ? tr("Searching...")
                                                      : m_controller.bottomLabel());
}

void SearchImagesWindow::showResults()
{
    m_model->clear();
    const QIcon placeholder = placeholderIcon();
    for (const CBSearchResultImage& result : m_controller.currentResults()) {
        auto* item = new QStandardItem(placeholder, result.imageTitle());
        item->setToolTip(result.imageTitle());
        m_model->appendRow(item);
    }
    // Thumbnails that arrived before their rows existed are put in now; later ones come through
    // thumbnailLoaded.
    for (int i = 0; i < m_model->rowCount(); ++i)
        showThumbnail(i);
}

void SearchImagesWindow::showThumbnail(int index)
{
    const QImage thumbnail = m_controller.thumbnail(index);
    // An index without a row is ignored, and a missing thumbnail leaves the grey placeholder in
    // place.
    if (QStandardItem* item = m_model->item(index); item && !thumbnail.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
}

void SearchImagesWindow::selectCurrentResult()
{
    // Keeps this change from returning through currentChanged as a new selectResult(). The view
    // misses the blocked signals too, which is why its viewport is repainted by hand below.
    const QSignalBlocker blocker(m_thumbnails->selectionModel());
    // A current index of -1 gives an invalid model index, so no thumbnail ends up selected.
    const QModelIndex index = m_model->index(m_controller.currentIndex(), 0);
    m_thumbnails->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_thumbnails->viewport()->update();
}

void SearchImagesWindow::showPicture()
{
    using State = SearchImagesController::PictureState;
    // A new picture usually means a new current result, so the thumbnail list is brought into line
    // first.
    selectCurrentResult();
    switch (m_controller.pictureState()) {
    case State::None:
        m_imageView->setPlaceholderText(QString());
        break;
    case State::Loading:
        m_imageView->setPlaceholderText(tr("Loading picture..."));
        break;
    case State::Failed:
        m_imageView->setPlaceholderText(tr("The picture could not be loaded."));
        break;
    case State::Loaded:
        break;
    }
    // Runs in each state, not just Loaded, so the view follows whatever picture the controller
    // holds at the moment.
    m_imageView->setImage(m_controller.picture());
    // Crop needs a loaded picture, while Use follows the controller's own rule.
    m_cropButton->setEnabled(m_controller.pictureState() == State::Loaded);
    m_useButton->setEnabled(m_controller.canUseImage());
}

} // namespace cv

#include "moc_SearchImagesWindow.cpp"
