/*
 * Builds the edit form for one value of a pick list, with fields chosen by the panel's name, and
 * links each widget to the controller. User edits are sent to the controller at once, and its
 * change signals make the panel read the values back, so the form holds no data of its own. The
 * buttons don't close the panel either: they pass the request on, and the owning window hides the
 * panel when the controller says so. Signals that fire only on user input keep the read-back from
 * looping.
 */
#include "userfields/widgets/PickListPanel.h"

#include "foundation/UrlOpener.h"
#include "ui/CBImageView.h"
#include "userfields/LookupItemListController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace cv::userfields
{
namespace
{

// The key names the value in the controller and also becomes the field's object name; the title is
// the label shown. Both are converted as Latin-1, so they must stay within it.
struct FieldRow {
    const char* key;
    const char* title;
};

// The text fields of each panel, in their order on it.
std::vector<FieldRow> fieldsOf(const QString& panel)
{
    if (panel == u"comicSeriesPanel")
        return {{"DisplayName", "Display Name"},
                {"Name", "Name"},
                {"The", "The"},
                {"TavID", "TAV Series ID"},
                {"NumIssues", "Issues"},
                {"ISSN", "ISSN"},
                {"URL", "URL"}};
    if (panel == u"lookupURLPanel")
        return {{"DisplayName", "Display Name"}, {"Name", "Name"}, {"The", "The"}, {"URL", "URL"}};
    if (panel == u"loanerPanel")
        return {{"DisplayName", "Display Name"}, {"FirstName", "First Name"},
                {"LastName", "Last Name"},       {"Email", "E-mail Address"},
                {"Address", "Address"},          {"URL", "URL"}};
    if (panel == u"personsPanel")
        return {{"DisplayName", "Display Name"},
                {"FirstName", "First Name"},
                {"LastName", "Last Name"},
                {"The", "The"},
                {"URL", "URL"},
                {"ImageUrl", "Image URL"}};
    if (panel == u"characterPanel")
        return {{"DisplayName", "Display Name"},
                {"FirstName", "First Name"},
                {"LastName", "Last Name"},
                {"Alias", "Alias"},
                {"The", "The"},
                {"URL", "URL"},
                {"ImageUrl", "Image URL"}};
    // Names not matched above get the basic three fields; panelTitle() has the matching fallback,
    // "Edit Value".
    return {{"DisplayName", "Display Name"}, {"Name", "Name"}, {"The", "The"}};
}

// Compares the same panel names as fieldsOf(), so a new kind of panel needs an entry in both.
QString panelTitle(const QString& panel)
{
    if (panel == u"comicSeriesPanel")
        return QStringLiteral("Edit Series");
    if (panel == u"lookupURLPanel")
        return QStringLiteral("Edit Publisher");
    if (panel == u"loanerPanel")
        return QStringLiteral("Edit Loaner");
    if (panel == u"personsPanel")
        return QStringLiteral("Edit Person");
    if (panel == u"characterPanel")
        return QStringLiteral("Edit Character");
    return QStringLiteral("Edit Value");
}

} // namespace

PickListPanel::PickListPanel(const QString& panelName, LookupItemListController& controller,
                             UrlOpener* urlOpener, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_urlOpener(urlOpener)
    , m_panelName(panelName)
{
    setObjectName(panelName);
    setWindowTitle(panelTitle(panelName));
    setWindowModality(Qt::WindowModal);

    auto* columns = new QHBoxLayout;
    auto* form = new QFormLayout;
    // The fields must exist before refresh() runs at the end, since it walks m_fields to fill
    // them.
    for (const FieldRow& row : fieldsOf(panelName))
        addTextField(form, QString::fromLatin1(row.key), QString::fromLatin1(row.title));
    // m_frequency stays null on the other panels, and refresh() tests for that.
    if (panelName == u"comicSeriesPanel") {
        m_frequency = new QComboBox(this);
        m_frequency->setObjectName(QStringLiteral("Frequency"));
        m_frequency->setEditable(true);
        // The empty first entry lets the user choose no frequency.
        m_frequency->addItem(QString());
        m_frequency->addItems(controller.frequencyChoices());
        // textActivated comes from a choice by the user. The setEditText() call in refresh()
        // doesn't raise it, so reading the value back doesn't write it again.
        connect(m_frequency, &QComboBox::textActivated, this,
                [this](const QString& name) { m_controller.setSeriesFrequency(name); });
        form->addRow(tr("Frequency"), m_frequency);
        auto* clearID = new QPushButton(tr("Clear ID"), this);
        clearID->setObjectName(QStringLiteral("clearIDButton"));
        connect(clearID, &QPushButton::clicked, this,
                [this] { m_controller.clearIDButtonClicked(); });
        form->addRow(QString(), clearID);
    }
    // The tag tells the controller which picture is meant in browseDidEnd() and clearField(): 1 is
    // the image and 2 the template image. The backdrop's drops use 5.
    addImageField(form, 1, QStringLiteral("Image"), tr("Image"));
    addImageField(form, 2, QStringLiteral("TemplateImage"), tr("Template Image"));

    auto* names = new QHBoxLayout;
    auto* up = new QPushButton(tr("Display Name from Fields"), this);
    up->setObjectName(QStringLiteral("generateSortNameUpButton"));
    auto* down = new QPushButton(tr("Fields from Display Name"), this);
    down->setObjectName(QStringLiteral("generateSortNameDownButton"));
    connect(up, &QPushButton::clicked, this,
            [this] { m_controller.generateSortNameUpButtonClicked(); });
    connect(down, &QPushButton::clicked, this,
            [this] { m_controller.generateSortNameDownButtonClicked(); });
    names->addWidget(up);
    names->addWidget(down);
    form->addRow(QString(), names);
    columns->addLayout(form, 1);

    if (panelName == u"comicSeriesPanel") {
        auto* wellColumn = new QVBoxLayout;
        addBackdropWell(wellColumn);
        columns->addLayout(wellColumn);
    }

    auto* buttons = new QHBoxLayout;
    m_previous = new QPushButton(tr("Previous"), this);
    m_next = new QPushButton(tr("Next"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    connect(m_previous, &QPushButton::clicked, this,
            [this] { m_controller.panelPrevButtonClicked(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_controller.panelNextButtonClicked(); });
    // Neither accept() nor reject() of the dialog is called here. If the controller ends the edit,
    // it emits panelClosed and the list window hides this panel.
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { m_controller.panelCancelButtonClicked(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { m_controller.panelOKButtonClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Panels are kept after closing, so a hidden one also follows these signals as long as it
    // exists.
    connect(&m_controller, &LookupItemListController::panelValuesChanged, this,
            &PickListPanel::refresh);
    connect(&m_controller, &LookupItemListController::backdropChanged, this,
            &PickListPanel::refreshBackdrop);
    // The constructor fills the panel once itself, as no signal has reached it yet. The backdrop
    // has its own method because it changes through a separate signal.
    refresh();
    refreshBackdrop();
}

void PickListPanel::addTextField(QFormLayout* form, const QString& key, const QString& title)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    m_fields.insert(key, edit);
    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // sending the text back. The controller gets the new text with each edit, not when the field
    // is left.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
        m_controller.setPanelValue(key, model::Value(text));
    });
    // The two address fields get a "Go" button beside them; the others fill the row alone.
    if (key == u"URL" || key == u"ImageUrl") {
        auto* row = new QHBoxLayout;
        auto* go = new QPushButton(tr("Go"), this);
        go->setObjectName(key + QStringLiteral("GoButton"));
        connect(go, &QPushButton::clicked, this, [this, key] {
            // The address is asked of the controller at the click, so it needn't be the same as
            // the text in the field. An empty answer or a missing opener makes the button do
            // nothing.
            const QString address = m_controller.goAddress(key);
            if (!address.isEmpty() && m_urlOpener)
                m_urlOpener->openUrl(QUrl::fromUserInput(address));
        });
        row->addWidget(edit, 1);
        row->addWidget(go);
        form->addRow(title, row);
        // The edit already sits in the row with its button, so it must not be added to the form a
        // second time.
        return;
    }
    form->addRow(title, edit);
}

void PickListPanel::addImageField(QFormLayout* form, int tag, const QString& key,
                                  const QString& title)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    // The text can't be typed; it changes when the controller has taken a picture or cleared it
    // and refresh() reads the value back.
    edit->setReadOnly(true);
    m_fields.insert(key, edit);
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(key + QStringLiteral("BrowseButton"));
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName(key + QStringLiteral("ClearButton"));
    connect(browse, &QPushButton::clicked, this, [this, tag] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Choose a Picture"), QString(),
                                                          tr("Pictures (*.jpg *.jpeg *.png)"));
        // An empty path means the file dialog was cancelled. The controller is told so with
        // nullopt, unlike the backdrop's Browse button, which makes no call in that case.
        m_controller.browseDidEnd(path.isEmpty() ? std::nullopt : std::optional<QString>(path),
                                  tag);
    });
    connect(clear, &QPushButton::clicked, this, [this, tag] { m_controller.clearField(tag); });
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    row->addWidget(clear);
    form->addRow(title, row);
}

// Called for the series panel alone; elsewhere m_backdrop stays null and refreshBackdrop() returns
// early.
void PickListPanel::addBackdropWell(QVBoxLayout* column)
{
    m_backdrop = new CBImageView(this);
    m_backdrop->setObjectName(QStringLiteral("comicSeriesBackdropView"));
    m_backdrop->setMinimumSize(220, 140);
    CBImageViewDelegate delegate;
    delegate.didDroppedFile = [this](const QString& path, CBImageView&) {
        // Files and image data dropped on the well share the tag 5, apart from the tags 1 and 2 of
        // the picture fields.
        m_controller.didDroppedFile(path, 5);
        return true;
    };
    delegate.didDroppedData = [this](const QImage& image, CBImageView&) {
        m_controller.didDroppedData(image, 5);
    };
    // Cut and Delete empty the well only; Clear takes the backdrop away.
    delegate.didCutData = [](CBImageView&) {};
    delegate.didDeleteData = [](CBImageView&) {};
    // The delegate is moved into the view, so all its callbacks must be set before this line.
    m_backdrop->setDelegate(std::move(delegate));
    m_backdropMessage = new QLabel(this);
    m_backdropMessage->setObjectName(QStringLiteral("comicSeriesBackdropMessage"));
    m_backdropMessage->setAlignment(Qt::AlignCenter);
    m_backdropBottom = new QLabel(this);
    m_backdropBottom->setObjectName(QStringLiteral("comicSeriesBackdropBottomLabel"));
    m_backdropBottom->setWordWrap(true);
    auto* browse = new QPushButton(tr("Browse..."), this);
    browse->setObjectName(QStringLiteral("BackdropBrowseButton"));
    auto* clear = new QPushButton(tr("Clear"), this);
    clear->setObjectName(QStringLiteral("BackdropClearButton"));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Choose a Backdrop"), QString(),
                                                          tr("Pictures (*.jpg *.jpeg *.png)"));
        // A cancelled dialog leaves the present backdrop as it is; taking it away is left to the
        // Clear button.
        if (!path.isEmpty())
            m_controller.setComicSeriesBackdrop(path);
    });
    connect(clear, &QPushButton::clicked, this,
            [this] { m_controller.clearComicSeriesBackdrop(); });
    column->addWidget(new QLabel(tr("Backdrop"), this));
    column->addWidget(m_backdrop, 1);
    column->addWidget(m_backdropMessage);
    column->addWidget(m_backdropBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(browse);
    buttons->addWidget(clear);
    column->addLayout(buttons);
}

void PickListPanel::refresh()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString text = m_controller.panelValue(it.key()).toString();
        // Setting the text moves the cursor to the end and drops the undo history. When an edit
        // leads to panelValuesChanged, the field being typed in already holds the same text and is
        // left alone.
        if (it.value()->text() != text)
            it.value()->setText(text);
    }
    if (m_frequency) {
        // The frequency is read under its own key and is not in m_fields, so the loop above
        // doesn't cover it.
        const QString text = m_controller.panelValue(QStringLiteral("frequencyString")).toString();
        if (m_frequency->currentText() != text)
            m_frequency->setEditText(text);
    }
    // Previous and Next are switched together, and both are off while a new value is being added.
    const bool stepping = m_controller.nextPrevEnabled() && !m_controller.isAdding();
    m_next->setEnabled(stepping);
    m_previous->setEnabled(stepping);
}

void PickListPanel::refreshBackdrop()
{
    // The two labels are made together with the well, so this one test covers them as well.
    if (!m_backdrop)
        return;
    m_backdrop->setImage(m_controller.backdropImage());
    m_backdropMessage->setText(m_controller.backdropMessage());
    m_backdropBottom->setText(m_controller.backdropBottomLabel());
}

// QDialog's own reject() is not called, so the panel isn't hidden here. It stays until the
// controller emits panelClosed, which keeps the controller and the window agreed on which panel is
// open.
void PickListPanel::reject()
{
    // Escape or the window's close button cancel the panel edit.
    m_controller.panelCancelButtonClicked();
}

} // namespace cv::userfields

#include "moc_PickListPanel.cpp"
