/*
 * Shows the settings for adding and updating comics as two boxes of controls. Each control writes
 * its change to AddUpdateSettings the moment the user makes it, so OK has no values left to
 * collect. Most controls carry their settings key as object name, and loadValues() uses it to find
 * them and refresh them whenever the window is shown. Which box, message and title appear is
 * decided by the settings and applied in showLayout().
 */
#include "online/widgets/CBAddUpdateWindowController.h"

#include "online/AddUpdateSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace cv
{

namespace
{

using PersonImages = AddUpdateSettings::PersonImages;

// Each entry keeps its stored value as item data, so position and value may differ: with the
// values 0, 2 and 3, a current value of 2 selects index 1. A value that is not among the choices
// gives -1 from findData(), and the first entry is selected instead.
QComboBox* choiceBox(QWidget* parent, const QString& key,
                     const QList<AddUpdateSettings::Choice>& choices, int current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(key);
    for (const AddUpdateSettings::Choice& choice : choices)
        box->addItem(choice.label, choice.value);
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

// The state is set before the signal is connected, so building the box writes nothing back. The
// settings object is the connection's context, which ends the connection if the settings go first.
QCheckBox* personImagesBox(QWidget* parent, AddUpdateSettings& settings, PersonImages which,
                           const QString& label)
{
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(AddUpdateSettings::personImagesKey(which));
    box->setChecked(settings.personImages(which));
    QObject::connect(box, &QCheckBox::toggled, &settings,
                     [&settings, which](bool on) { settings.setPersonImages(which, on); });
    return box;
}

} // namespace

// The two boxes are built in the initializer list and already read m_settings, so that member has
// to be declared before them in the class.
CBAddUpdateWindowController::CBAddUpdateWindowController(AddUpdateSettings& settings,
                                                         UrlOpener& opener, QString makerSite,
                                                         QWidget* parent)
    : CBWindowController(parent)
    , m_settings(settings)
    , m_opener(opener)
    , m_makerSite(std::move(makerSite))
    , m_addBox(makeAddBox())
    , m_updateBox(makeUpdateBox())
    , m_message(new QLabel(this))
{
    m_message->setObjectName(QStringLiteral("checkBoxMsg"));
    m_message->setWordWrap(true);
    // The explanation is shown literally, even if it contains characters that look like markup.
    m_message->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // A help button neither accepts nor rejects the dialog, so it needs a connection of its own
    // and leaves the window open.
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CBAddUpdateWindowController::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBWindowController::cancelWindow);
    connect(help, &QPushButton::clicked, this,
            [this] { m_settings.showHelp(m_makerSite, m_opener); });

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_addBox, 0, Qt::AlignTop);
    boxes->addWidget(m_updateBox, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    // The window follows the size its content asks for. It shrinks when the add box is hidden, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_settings, &AddUpdateSettings::layoutChanged, this,
            &CBAddUpdateWindowController::showLayout);
    showLayout();
}

QGroupBox* CBAddUpdateWindowController::makeAddBox()
{
    auto* box = new QGroupBox(tr("When adding comics, take"), this);
    box->setObjectName(QStringLiteral("addAutoBox"));
    auto* form = new QFormLayout(box);
    // The position in this list identifies a group towards the settings: addChoice(i) and
    // setAddChoice(i) use the same index as the loop.
    const auto& groups = AddUpdateSettings::fieldGroups();
    for (int i = 0; i < groups.size(); ++i) {
        const AddUpdateSettings::FieldGroup& group = groups.at(i);
        // This kind is offered as a list of choices; every other kind is a plain yes or no and
        // gets a check box.
        if (group.addKind == AddUpdateSettings::AddKind::BackCover) {
            auto* choice =
                choiceBox(box, group.addKey, AddUpdateSettings::addChoices(group.addKind),
                          m_settings.addChoice(i));
            // The signal brings the position in the list, while the settings want the value stored
            // with that entry. activated fires only for the user, so refreshing the box from code
            // writes nothing.
            connect(choice, &QComboBox::activated, this, [this, i, choice](int index) {
                m_settings.setAddChoice(i, choice->itemData(index).toInt());
            });
            form->addRow(group.label, choice);
            continue;
        }
        auto* take = new QCheckBox(box);
        take->setObjectName(group.addKey);
        // Any value other than 0 shows as ticked, but a change by the user stores exactly 1 or 0.
        take->setChecked(m_settings.addChoice(i) != 0);
        connect(take, &QCheckBox::toggled, this,
                [this, i](bool on) { m_settings.setAddChoice(i, on ? 1 : 0); });
        form->addRow(group.label, take);
    }
    form->addRow(tr("Person images"),
                 personImagesBox(box, m_settings, PersonImages::DownloadCast, tr("Characters")));
    // The empty label lines this box up under the previous one, so both read as one "Person
    // images" entry.
    form->addRow(QString(),
                 personImagesBox(box, m_settings, PersonImages::DownloadCrew, tr("Creators")));
    return box;
}

// Every field group gets a combo box here, whatever its kind; the kind only decides which choices
// are listed.
QGroupBox* CBAddUpdateWindowController::makeUpdateBox()
{
    auto* box = new QGroupBox(tr("When updating comics, overwrite"), this);
    box->setObjectName(QStringLiteral("updateAutoBox"));
    auto* form = new QFormLayout(box);
    const auto& groups = AddUpdateSettings::fieldGroups();
    for (int i = 0; i < groups.size(); ++i) {
        const AddUpdateSettings::FieldGroup& group = groups.at(i);
        auto* choice =
            choiceBox(box, group.updateKey, AddUpdateSettings::updateChoices(group.updateKind),
                      m_settings.updateChoice(i));
        connect(choice, &QComboBox::activated, this, [this, i, choice](int index) {
            m_settings.setUpdateChoice(i, choice->itemData(index).toInt());
        });
        form->addRow(group.label, choice);
    }
    form->addRow(tr("Person images"),
                 personImagesBox(box, m_settings, PersonImages::UpdateCast, tr("Characters")));
    form->addRow(QString(),
                 personImagesBox(box, m_settings, PersonImages::UpdateCrew, tr("Creators")));
    // Without it the sheet never comes before an update, so the user could not reach it there.
    auto* before = new QCheckBox(tr("Show these settings before each update"), box);
    before->setObjectName(QLatin1String(AddUpdateSettings::kShowBeforeUpdateKey));
    before->setChecked(m_settings.showsBeforeUpdate());
    connect(before, &QCheckBox::toggled, &m_settings, &AddUpdateSettings::setShowsBeforeUpdate);
    form->addRow(before);
    return box;
}

// Calls showLayout() directly as well as through the settings' signal. It only copies the state of
// the settings to the widgets, so running it twice gives the same result.
void CBAddUpdateWindowController::setUpdateOnlyLayout(bool updateOnly)
{
    m_settings.setUpdateOnlyLayout(updateOnly);
    showLayout();
}

void CBAddUpdateWindowController::showLayout()
{
    const bool updateOnly = m_settings.isUpdateOnlyLayout();
    // Only the add box comes and goes; the update box belongs to both layouts.
    m_addBox->setVisible(!updateOnly);
    m_updateBox->setVisible(true);
    m_message->setText(m_settings.explanation());
    setWindowTitle(m_settings.windowTitle());
    // Comes last, since the visible boxes and the length of the message decide the size.
    adjustSize();
}

void CBAddUpdateWindowController::showEvent(QShowEvent* event)
{
    // The settings may have changed while the window was hidden, so the controls are refreshed
    // before it appears.
    loadValues();
    CBWindowController::showEvent(event);
}

void CBAddUpdateWindowController::loadValues()
{
    const auto& groups = AddUpdateSettings::fieldGroups();
    for (int i = 0; i < groups.size(); ++i) {
        // A group's add key belongs to either a check box or a combo box. Both types are looked
        // up, and the one that does not exist comes back null and is skipped.
        if (auto* take = findChild<QCheckBox*>(groups.at(i).addKey)) {
            // toggled also fires when code changes the box, which would write the value just read
            // back to the settings. The combo boxes need no blocker, because they are connected to
            // activated.
            const QSignalBlocker quiet(take);
            take->setChecked(m_settings.addChoice(i) != 0);
        }
        if (auto* choice = findChild<QComboBox*>(groups.at(i).addKey))
            choice->setCurrentIndex(std::max(0, choice->findData(m_settings.addChoice(i))));
        if (auto* choice = findChild<QComboBox*>(groups.at(i).updateKey))
            choice->setCurrentIndex(std::max(0, choice->findData(m_settings.updateChoice(i))));
    }
    // These four boxes belong to no field group, so the loop above does not reach them.
    for (auto which : {PersonImages::DownloadCast, PersonImages::DownloadCrew,
                       PersonImages::UpdateCast, PersonImages::UpdateCrew}) {
        if (auto* box = findChild<QCheckBox*>(AddUpdateSettings::personImagesKey(which))) {
            const QSignalBlocker quiet(box);
            box->setChecked(m_settings.personImages(which));
        }
    }
    m_settings.enableImagesDropdowns();
}

// The values are already stored by now; the settings are only told that the window closes, before
// the base class ends it.
void CBAddUpdateWindowController::commitWindow()
{
    m_settings.close();
    CBWindowController::commitWindow();
}

} // namespace cv

#include "moc_CBAddUpdateWindowController.cpp"
