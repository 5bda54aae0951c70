/*
 * Edits one story at a time from a StoryListEditor. The constructor registers the controls by
 * value key, and loadView fills them from the selected story's buffer. OK, Previous and Next share
 * one sequence: finish open edits, check the user-defined fields, save cover and fields into the
 * buffer, release the person lists, then hand the remaining values to the story list. That
 * sequence must finish before the selection moves, since its steps write to whichever story is
 * selected. Cancel collects nothing and undoes the additions to the person lists.
 */
#include "editing/widgets/CBStoryPanel.h"

#include "editing/ComicLists.h"
#include "editing/PickListValues.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBClearableTextView.h"
#include "editing/widgets/CBPersonListEditor.h"
#include "editing/widgets/UserValueRefusal.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBComicStory.h"
#include "registry/UserDefinedFieldRegistry.h"
#include "ui/CBImageView.h"
#include "userfields/CBUserDefinedTabController.h"
#include "userfields/widgets/CBUserDefinedTabView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cv
{
namespace
{

// Each key names a story value and is also the object name of its control and its index in
// m_controls. The list a key stands in decides the widget type that loadView and panelValues cast
// to, so a key must move to another list when its control changes type; otherwise the cast gives
// null.
const QStringList kTextKeys{QStringLiteral("Title"), QStringLiteral("TitleSort"),
                            QStringLiteral("SubTitle"), QStringLiteral("IssueExtension")};
const QStringList kPickKeys{QStringLiteral("seriesString"), QStringLiteral("colorString")};
const QStringList kNumberKeys{QStringLiteral("IssueNumber"), QStringLiteral("StartPage"),
                              QStringLiteral("NumberOfPages")};
const QStringList kViewKeys{QStringLiteral("Plot"), QStringLiteral("Notes")};
const QString kRating = QStringLiteral("MyRating");
constexpr int kStartWidth = 760;
constexpr int kStartHeight = 620;

// A spin box clamps what it is given to its range, so the minimum decides what can be shown: issue
// numbers may be negative, page values start at 0.
QSpinBox* numberBox(QWidget* parent, int minimum)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, 99999);
    return box;
}

} // namespace

// `covers` and `setup` are moved into members, so the cover handling and the body below read
// m_settings and m_setup, never the emptied parameters. The tabs for people and user-defined
// fields depend on what m_setup provides.
CBStoryPanel::CBStoryPanel(StoryListEditor& stories, CoverSettings covers, QWidget* parent,
                           Setup setup)
    : CBWindowController(parent)
    , m_stories(stories)
    , m_settings(std::move(covers))
    , m_covers(m_settings.imageFolder, {kStoryWellTag}, m_settings.temporaryRoot)
    , m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("EditStory"));
    setWindowTitle(tr("Edit Story"));
    auto* tabs = new QTabWidget(this);
    m_tabs = tabs;
    auto* main = new QWidget(tabs);
    auto* form = new QFormLayout(main);
    auto* title = new CBClearableTextField(main);
    title->setIsAutoCapitalisating(true);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(addControl(QStringLiteral("Title"), title), 1);
    auto* capitalize = new QPushButton(tr("Capitalize"), main);
    capitalize->setObjectName(QStringLiteral("capitalizeStoryTitleButton"));
    connect(capitalize, &QPushButton::clicked, this, &CBStoryPanel::capitalizeTitle);
    titleRow->addWidget(capitalize);
    form->addRow(tr("Title:"), titleRow);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(addControl(QStringLiteral("TitleSort"), new CBClearableTextField(main)), 1);
    auto* makeSort = new QPushButton(tr("Make Sort Title"), main);
    makeSort->setObjectName(QStringLiteral("makeStoryTitleSortButton"));
    connect(makeSort, &QPushButton::clicked, this, &CBStoryPanel::makeSortTitle);
    sortRow->addWidget(makeSort);
    form->addRow(tr("Sort Title:"), sortRow);
    form->addRow(tr("Subtitle:"),
                 addControl(QStringLiteral("SubTitle"), new CBClearableTextField(main)));
    form->addRow(tr("Series:"),
                 addControl(QStringLiteral("seriesString"), new CBClearableComboBox(main)));
    auto* issueRow = new QHBoxLayout;
    issueRow->addWidget(addControl(QStringLiteral("IssueNumber"), numberBox(main, -99999)));
    issueRow->addWidget(
        addControl(QStringLiteral("IssueExtension"), new CBClearableTextField(main)));
    form->addRow(tr("Issue:"), issueRow);
    form->addRow(tr("Start Page:"), addControl(QStringLiteral("StartPage"), numberBox(main, 0)));
    form->addRow(tr("Pages:"), addControl(QStringLiteral("NumberOfPages"), numberBox(main, 0)));
    form->addRow(tr("Color:"),
                 addControl(QStringLiteral("colorString"), new CBClearableComboBox(main)));
    auto* rating = numberBox(main, 0);
    // Narrows the 99999 set by numberBox, so a rating runs from 0 to 10.
    rating->setMaximum(10);
    form->addRow(tr("Rating:"), addControl(kRating, rating));
    m_coverWell = new CBImageView(main);
    m_coverWell->setProperty("tag", kStoryWellTag);
    m_coverWell->setMinimumSize(90, 130);
    CBImageViewDelegate delegate;
    // A drop setting of 2 is passed on as it is and other settings become 1, so 0 or 3 both reach
    // dropFile as 1.
    delegate.didDroppedFile = [this](const QString& path, CBImageView&) {
        // The story well links or copies; it never asks.
        m_covers.dropFile(kStoryWellTag, path, m_settings.dropSetting == 2 ? 2 : 1);
        showCover();
        return true;
    };
    delegate.didDroppedData = [this](const QImage& image, CBImageView&) {
        m_covers.processImageData(kStoryWellTag, image);
        showCover();
    };
    // Cutting and deleting the picture do the same thing here. The story's own value is not
    // touched until saveCover runs.
    const auto cleared = [this](CBImageView&) {
        m_covers.clearCover(kStoryWellTag);
        showCover();
    };
    delegate.didCutData = cleared;
    delegate.didDeleteData = cleared;
    m_coverWell->setDelegate(std::move(delegate));
    m_cover = new QLabel(main);
    auto* coverBox = new QVBoxLayout;
    coverBox->addWidget(m_coverWell);
    coverBox->addWidget(m_cover);
    auto* coverButtons = new QHBoxLayout;
    auto* browse = new QPushButton(tr("Browse..."), main);
    browse->setObjectName(QStringLiteral("browseStoryCoverButton"));
    connect(browse, &QPushButton::clicked, this, &CBStoryPanel::browseForCover);
    auto* clear = new QPushButton(tr("Clear"), main);
    clear->setObjectName(QStringLiteral("clearStoryCoverButton"));
    connect(clear, &QPushButton::clicked, this, &CBStoryPanel::clearCover);
    coverButtons->addWidget(browse);
    coverButtons->addWidget(clear);
    // The button exists only when a search callback was supplied.
    if (m_settings.findCover) {
        auto* find = new QPushButton(tr("Find..."), main);
        find->setObjectName(QStringLiteral("findStoryCoverButton"));
        connect(find, &QPushButton::clicked, this, &CBStoryPanel::findStoryCover);
        coverButtons->addWidget(find);
    }
    coverButtons->addStretch(1);
    coverBox->addLayout(coverButtons);
    form->addRow(tr("Cover:"), coverBox);
    tabs->addTab(main, tr("Story"));

    auto* notes = new QWidget(tabs);
    auto* notesForm = new QFormLayout(notes);
    notesForm->addRow(tr("Plot:"),
                      addControl(QStringLiteral("Plot"), new CBClearableTextView(notes)));
    notesForm->addRow(tr("Notes:"),
                      addControl(QStringLiteral("Notes"), new CBClearableTextView(notes)));
    tabs->addTab(notes, tr("Plot and Notes"));
    buildPeopleTab(*tabs);
    buildUserDefinedTab(*tabs);
    // Needs the combo boxes to be registered already, as it looks them up in m_controls, and comes
    // before loadView sets their current texts.
    fillPickLists();

    m_previous = new QPushButton(tr("Previous"), this);
    m_next = new QPushButton(tr("Next"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    connect(m_previous, &QPushButton::clicked, this, &CBStoryPanel::editPreviousStory);
    connect(m_next, &QPushButton::clicked, this, &CBStoryPanel::editNextStory);
    connect(m_cancel, &QPushButton::clicked, this, &CBStoryPanel::cancelWindow);
    connect(m_ok, &QPushButton::clicked, this, &CBStoryPanel::commitWindow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    // Comes after the four buttons are made, because loadView ends in updateButtons, which uses
    // Previous and Next without a null check.
    loadView();
    setSizeGripEnabled(true);
    // The credits tab lists names with their roles side by side: the panel starts wide and tall
    // enough for several rows of both lists, as far as the screen allows.
    QSize start = sizeHint().expandedTo(QSize(kStartWidth, kStartHeight));
    // The screen limit is applied last and so wins over the preferred size: with 800 by 600
    // available, a start of 760 by 620 becomes 720 by 540.
    if (const QScreen* room = screen())
        start = start.boundedTo(room->availableGeometry().size() * 0.9);
    resize(start);
}

// Without a context and a notification center there is no credits tab, and both list pointers stay
// unset; loadView and leavePeople therefore test each list before using it. The two lists get
// table names of their own, which keeps their drag types apart from each other and from the
// comic's tables.
void CBStoryPanel::buildPeopleTab(QTabWidget& tabs)
{
    if (!m_setup.context || !m_setup.notifications)
        return;
    auto* people = new QWidget(&tabs);
    people->setObjectName(QStringLiteral("tabStoryCredits"));
    m_credits = new CBPersonListEditor(CBPersonListEditor::Kind::Credits, *m_setup.context,
                                       *m_setup.notifications, m_setup.roles, people,
                                       QStringLiteral("editableCreatorStoryTable"));
    m_characters = new CBPersonListEditor(CBPersonListEditor::Kind::Characters, *m_setup.context,
                                          *m_setup.notifications, m_setup.roles, people,
                                          QStringLiteral("editableCharacterStoryTable"));
    // Without an opener no lookup is set, and the edit column then opens the row's person instead.
    if (m_setup.openPickList) {
        for (CBPersonListEditor* list : {m_credits, m_characters}) {
            list->setEditLookup([this](int tag, const QString& displayName) {
                // The table knows only the button's tag, which is translated to a list name here;
                // a tag without a button opens nothing.
                if (const auto button = ComicLists::pickListButton(tag))
                    m_setup.openPickList(button->listName, displayName);
            });
        }
    }
    auto* layout = new QVBoxLayout(people);
    layout->addWidget(m_credits, 3);
    layout->addWidget(m_characters, 2);
    tabs.addTab(people, tr("Credits"));
}

namespace
{

// The story editor's buffer as the story tab writes to it.
class StoryBufferWrapper final : public userfields::UDFValueWrapper
{
public:
    // Keeps a reference, not a copy, so the buffer must outlive the wrapper. Writes go straight
    // into that buffer, and loadUserDefinedFields makes a new wrapper whenever a story is loaded.
    explicit StoryBufferWrapper(StoryBuffer& buffer)
        : m_buffer(buffer)
    {
    }
    std::optional<QString> getUserDefinedValueForMetaKey(const QString& metaKey) const override
    {
        return m_buffer.userDefinedValue(metaKey);
    }
    void addUserDefinedValue(const QMap<QString, QString>& values) override
    {
        m_buffer.addUserDefinedValues(values);
    }
    void removeUserDefinedValuesForField(const QString& metaKey) override
    {
        m_buffer.removeUserDefinedValuesForField(metaKey);
    }
    model::Object* comicStory() const override { return &m_buffer.story(); }

private:
    StoryBuffer& m_buffer;
};

} // namespace

// Needs a context. Without one the controller and the view stay null, and the other user-defined
// methods turn into no-ops or report that saving may go on.
void CBStoryPanel::buildUserDefinedTab(QTabWidget& tabs)
{
    if (!m_setup.context)
        return;
    m_userDefined = std::make_unique<userfields::CBUserDefinedTabController>(
        *m_setup.context, UserDefinedListType::Sections);
    m_userDefinedView = new userfields::CBUserDefinedTabView(*m_userDefined, &tabs);
    m_userDefinedView->setObjectName(QStringLiteral("storyUdfTab"));
    tabs.addTab(m_userDefinedView,
                userfields::CBUserDefinedTabView::userDefinedTitle(m_setup.udfHeaderTitle));
    m_userDefinedView->showUserDefinedFields();
    m_userDefinedView->setPickListOpener(m_setup.openPickList);
}

QWidget* CBStoryPanel::userDefinedControl(const QString& metaKey) const
{
    return m_userDefinedView ? m_userDefinedView->controlFor(metaKey) : nullptr;
}

// Binds the user-defined tab to the selected story. The controller gets a plain pointer while
// m_userDefinedBuffer owns the wrapper, so the two have to be replaced together. With no story
// selected the controller receives null.
void CBStoryPanel::loadUserDefinedFields()
{
    if (!m_userDefined)
        return;
    // The old proxies are dropped while the wrapper they were loaded from still exists; the
    // assignment below destroys it.
    m_userDefined->discardProxies();
    StoryBuffer* buffer = m_stories.selected();
    m_userDefinedBuffer = buffer ? std::make_unique<StoryBufferWrapper>(*buffer) : nullptr;
    m_userDefined->setCurrentWrapper(m_userDefinedBuffer.get());
    m_userDefined->prepareItemForBeginEdit();
    m_userDefined->loadUserDefinedFieldsFromWrapper();
    m_userDefinedView->showStates();
}

// Moves the tab's values into the story's buffer. It must run while that story is still selected
// and its wrapper is current, thus before the story list commits or moves on.
void CBStoryPanel::saveUserDefinedFields()
{
    if (!m_userDefined || !m_userDefinedBuffer)
        return;
    // The checkbox lists first, then the other fields, as the story editor ends an edit.
    m_userDefinedView->readStates();
    m_userDefined->prepareItemForEndEdit();
    m_userDefined->saveUserDefinedFieldsToWrapper();
}

// Asks whether the user-defined texts allow a save. Callers check this before saving anything, so
// a refusal leaves the panel open on the same story with cover, people and values not yet handed
// over. With no tab, no loaded story or no alerts to show, there is nothing to ask and the answer
// is true.
bool CBStoryPanel::userDefinedReadable()
{
    if (!m_userDefinedView || !m_userDefinedBuffer || !m_setup.alerts)
        return true;
    return UserValueRefusal::allowsSave(*m_userDefinedView, *m_tabs, *m_setup.alerts);
}

// The entity behind each key comes from the metadata, so both the metadata and the context are
// needed. Without them the boxes simply offer no list, and their texts are still loaded and saved.
void CBStoryPanel::fillPickLists()
{
    if (!m_setup.context || !m_setup.metadata)
        return;
    for (const QString& key : kPickKeys) {
        const QString entity =
            PickListValues::entityForKey(*m_setup.metadata, QStringLiteral("CBComicStory"), key);
        if (auto* box = qobject_cast<CBClearableComboBox*>(m_controls.value(key)))
            box->setPickListValues(PickListValues::displayNames(*m_setup.context, entity));
    }
}

// Changes only the sort title field; the story receives it later through panelValues. When the
// rules give no sort title, the present text stays.
void CBStoryPanel::makeSortTitle()
{
    const auto* title = qobject_cast<QLineEdit*>(m_controls.value(QStringLiteral("Title")));
    if (const auto sorted = ComicEditRules::sortTitle(title->text(), m_setup.sortWords))
        qobject_cast<QLineEdit*>(m_controls.value(QStringLiteral("TitleSort")))->setText(*sorted);
}

void CBStoryPanel::browseForCover()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose a Picture"), QString(),
                                                      tr("Pictures (*.jpg *.jpeg *.png)"));
    // An empty name means the dialog was cancelled, and the present cover stays.
    if (!file.isEmpty())
        setCover(file);
}

// Changes the pending cover only. The story's FrontCover value follows in saveCover, so Cancel
// needs no undo for it.
void CBStoryPanel::setCover(const QString& path)
{
    m_covers.setCover(kStoryWellTag, path);
    showCover();
}

void CBStoryPanel::clearCover()
{
    m_covers.clearCover(kStoryWellTag);
    showCover();
}

// Works on the text in the field, including what is not yet saved. No result from the rules leaves
// the title as typed.
void CBStoryPanel::capitalizeTitle()
{
    auto* title = qobject_cast<QLineEdit*>(m_controls.value(QStringLiteral("Title")));
    if (const auto capitalized =
            ComicEditRules::capitalizedTitle(title->text(), m_setup.capitalization))
        title->setText(*capitalized);
}

// Ends the editing of people for the current story. With `keep` the typed texts become persons and
// roles, which needs the metadata; without it the records added since the story was loaded are
// deleted. Either step has to come before the owner is reset, since both work on that owner's
// records.
void CBStoryPanel::leavePeople(bool keep)
{
    for (CBPersonListEditor* list : {m_credits, m_characters}) {
        if (!list)
            continue;
        if (keep && m_setup.metadata)
            list->commit(*m_setup.metadata);
        if (!keep)
            list->removeAdded();
        list->setOwner(nullptr);
    }
}

// Registers the control and hands it back, so that a form row can be built in one expression. Keys
// must be unique: a second control under the same key would replace the first in the map, and the
// first would no longer be loaded or saved.
QWidget* CBStoryPanel::addControl(const QString& key, QWidget* control)
{
    control->setObjectName(key);
    m_controls.insert(key, control);
    return control;
}

// Shows the selected story. Without one, each lookup gives an empty value, so texts are cleared,
// numbers become 0 and the person lists lose their owner. It overwrites the controls, so anything
// worth keeping must have been saved beforehand, as Previous and Next do.
void CBStoryPanel::loadView()
{
    const StoryBuffer* buffer = m_stories.selected();
    const auto value = [buffer](const QString& key) {
        return buffer ? buffer->value(key) : model::Value();
    };
    for (const QString& key : kTextKeys)
        qobject_cast<QLineEdit*>(m_controls.value(key))->setText(value(key).toString());
    for (const QString& key : kPickKeys)
        qobject_cast<QComboBox*>(m_controls.value(key))->setCurrentText(value(key).toString());
    for (const QString& key : kNumberKeys)
        qobject_cast<QSpinBox*>(m_controls.value(key))->setValue(int(value(key).toInt()));
    qobject_cast<QSpinBox*>(m_controls.value(kRating))->setValue(int(value(kRating).toInt()));
    for (const QString& key : kViewKeys)
        qobject_cast<QPlainTextEdit*>(m_controls.value(key))->setPlainText(value(key).toString());
    const QString cover = value(QStringLiteral("FrontCover")).toString();
    // An empty stored path is passed as no cover at all, not as a path with an empty name.
    m_covers.setCover(kStoryWellTag,
                      cover.isEmpty() ? std::nullopt : std::optional<QString>(cover));
    showCover();
    model::Object* story = buffer ? &buffer->story() : nullptr;
    for (CBPersonListEditor* list : {m_credits, m_characters}) {
        if (list)
            list->setOwner(story);
    }
    loadUserDefinedFields();
    updateButtons();
}

// Gathers the values that the story list stores itself. Cover, people and user-defined fields are
// missing on purpose, as they take their own way through saveCover, leavePeople and
// saveUserDefinedFields. Plain text fields are passed even when empty, so clearing a title reaches
// the story.
StoryListEditor::PanelValues CBStoryPanel::panelValues() const
{
    StoryListEditor::PanelValues values;
    for (const QString& key : kTextKeys)
        values.insert(key, model::Value(qobject_cast<QLineEdit*>(m_controls.value(key))->text()));
    // Series and colour name pick-list values: an empty box is no value.
    for (const QString& key : kPickKeys) {
        // Trimming only serves the test for emptiness: a text of spaces counts as no value, while
        // " Blue" is passed on with its space.
        const QString text = qobject_cast<QComboBox*>(m_controls.value(key))->currentText();
        values.insert(key, text.trimmed().isEmpty() ? model::Value() : model::Value(text));
    }
    // A number the story never had stays missing unless one is entered.
    const StoryBuffer* buffer = m_stories.selected();
    for (const QString& key : kNumberKeys + QStringList{kRating}) {
        // A spin box cannot show "missing", so 0 is ambiguous. With no page count stored, 0 is
        // left out; with 12 stored, 0 is passed on and replaces the 12.
        const int number = qobject_cast<QSpinBox*>(m_controls.value(key))->value();
        if (number != 0 || (buffer && !buffer->value(key).isNil()))
            values.insert(key, model::Value(qint64(number)));
    }
    for (const QString& key : kViewKeys)
        values.insert(
            key, model::Value(qobject_cast<QPlainTextEdit*>(m_controls.value(key))->toPlainText()));
    return values;
}

// Defined here, where the types held by the unique_ptr members are complete, which deleting them
// requires.
CBStoryPanel::~CBStoryPanel() = default;

// Must be called after each change to m_covers, as the well does not follow it by itself. A
// message about the cover takes the place of the caption.
void CBStoryPanel::showCover()
{
    m_coverWell->setImage(m_covers.image(kStoryWellTag));
    const QString message = m_covers.message(kStoryWellTag);
    m_cover->setText(message.isEmpty() ? m_covers.caption(kStoryWellTag) : message);
}

// Brings the pending cover into the selected story's buffer. An unchanged path returns early, so
// the cover is not loaded again each time the panel moves between stories.
void CBStoryPanel::saveCover()
{
    StoryBuffer* buffer = m_stories.selected();
    if (!buffer)
        return;
    const std::optional<QString> path = m_covers.path(kStoryWellTag);
    const QString stored = buffer->value(QStringLiteral("FrontCover")).toString();
    if (path && *path == stored)
        return;
    // A file among the temporary ones is loaded into the buffer whatever the save setting, because
    // those files are discarded at the end of this method and a stored path would then lead
    // nowhere. Other files are loaded only with saveImageIn at 1; otherwise just the path is
    // stored, or an empty value when the cover was cleared.
    const bool fresh = path && m_covers.temporaryFiles().contains(*path);
    if (path && !path->isEmpty() && (fresh || m_settings.saveImageIn == 1))
        buffer->loadCoverFromFile(m_covers.location(kStoryWellTag));
    else
        buffer->setValue(QStringLiteral("FrontCover"), path ? model::Value(*path) : model::Value());
    m_covers.discardTemporaryFiles();
}

// Next stays enabled on the last story while stories are being added, where canEditNextStory alone
// would switch it off.
void CBStoryPanel::updateButtons()
{
    m_previous->setEnabled(m_stories.canEditPreviousStory());
    m_next->setEnabled(m_stories.canEditNextStory() || m_stories.isAddingStory());
}

void CBStoryPanel::commitWindow()
{
    // A field still being edited has to hand over its text first, or the check and the saves below
    // would miss it.
    commitEdits();
    if (!userDefinedReadable())
        return;
    saveCover();
    saveUserDefinedFields();
    leavePeople(true);
    // Comes after the saves above, which write to the selected story's buffer and need that
    // selection unchanged.
    m_stories.commitPanel(panelValues());
    CBWindowController::commitWindow();
}

// Neither finishes open edits nor reads the controls. What earlier uses of Previous or Next
// already handed over is left to cancelPanel.
void CBStoryPanel::cancelWindow()
{
    m_covers.discardTemporaryFiles();
    // Credits and characters added in the panel go with its Cancel, before a story Add made.
    leavePeople(false);
    m_stories.cancelPanel();
    CBWindowController::cancelWindow();
}

// While the panel is on screen the close is refused and cancelWindow runs instead, so added
// records and temporary files are cleaned up too. Once it is hidden, the event takes the base
// class's normal way.
void CBStoryPanel::closeEvent(QCloseEvent* event)
{
    // Closing the panel is its Cancel.
    if (isVisible()) {
        event->ignore();
        cancelWindow();
        return;
    }
    CBWindowController::closeEvent(event);
}

// Saves the story being left as OK does, but keeps the panel open. The saves come before the move
// because they write to the selected story; loadView comes after it and shows whichever story is
// selected then.
void CBStoryPanel::editPreviousStory()
{
    commitEdits();
    if (!userDefinedReadable())
        return;
    saveCover();
    saveUserDefinedFields();
    leavePeople(true);
    m_stories.editPreviousStory(panelValues());
    loadView();
}

// Follows the same order as editPreviousStory. A refused user-defined value stops it before the
// selection moves, so the user stays with the field to correct.
void CBStoryPanel::editNextStory()
{
    commitEdits();
    if (!userDefinedReadable())
        return;
    saveCover();
    saveUserDefinedFields();
    leavePeople(true);
    m_stories.editNextStory(panelValues());
    loadView();
}

// The search gets the story itself to work from, so it needs one selected. No file returned leaves
// the present cover; a found one is still pending until saveCover.
void CBStoryPanel::findStoryCover()
{
    StoryBuffer* buffer = m_stories.selected();
    if (!m_settings.findCover || !buffer)
        return;
    if (const std::optional<QString> file = m_settings.findCover(buffer->story())) {
        m_covers.setCover(kStoryWellTag, *file);
        showCover();
    }
}

} // namespace cv

#include "moc_CBStoryPanel.cpp"
