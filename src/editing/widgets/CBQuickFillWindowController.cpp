/*
 * Shows the values held by a QuickFillEditor and writes user changes back to it. Store, status,
 * quantity and the hide switch go to the editor through direct signal connections, while the price
 * and the date pass through storePrice and runDatePanel. The editor's changed signal leads to
 * render, which copies the state into the widgets with their signals blocked. OK flushes what is
 * still being typed, commits the editor and then ends the sheet through the base class.
 */
#include "editing/widgets/CBQuickFillWindowController.h"

#include "editing/CBTextFormatters.h"
#include "editing/NewItemDefaults.h"
#include "editing/QuickFillEditor.h"
#include "editing/widgets/CBCalendarPopupController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cv
{

CBQuickFillWindowController::CBQuickFillWindowController(QuickFillEditor& editor, QWidget* parent)
    : CBWindowController(parent)
    , m_editor(editor)
    , m_store(new QComboBox(this))
    , m_status(new QComboBox(this))
    , m_quantity(new QSpinBox(this))
    , m_price(new QLineEdit(this))
    , m_date(new QLabel(this))
    , m_dateButton(new QPushButton(QStringLiteral("Choose..."), this))
    , m_hide(new QCheckBox(QStringLiteral("Do not show this window when adding"), this))
{
    setWindowTitle(QStringLiteral("Quick Fill"));
    // Prepares the editor before the widgets below read from it. Its signals are connected only
    // further down, so the closing call of render shows the prepared state.
    m_editor.awake(QDate::currentDate());

    m_store->setEditable(true);
    m_store->setInsertPolicy(QComboBox::NoInsert);
    m_store->addItems(m_editor.storeNames());
    // An editable combo box brings its own completer, so setEditable has to come first; without it
    // completer() would be null here.
    m_store->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_store->setMinimumContentsLength(18);
    // Adding items to an empty combo box selects the first of them, so the editor's own text is
    // set afterwards. The connection comes last, which keeps that first store name from being
    // written into the editor.
    m_store->setCurrentText(m_editor.storeText());
    connect(m_store, &QComboBox::currentTextChanged, &m_editor, &QuickFillEditor::setStoreText);

    m_status->addItems(collectionStatusTitles());
    // The row number is the collection status itself, so the order of collectionStatusTitles
    // matters. Connecting after the titles are added keeps the automatic selection of row 0 from
    // overwriting the editor's status.
    connect(m_status, &QComboBox::currentIndexChanged, &m_editor,
            &QuickFillEditor::setCollectionStatus);

    m_quantity->setRange(0, 9999);
    connect(m_quantity, &QSpinBox::valueChanged, &m_editor, &QuickFillEditor::setQuantity);

    m_price->setValidator(new CBNumberStringFormatter(m_price));
    m_price->setPlaceholderText(QStringLiteral("0.00"));
    connect(m_price, &QLineEdit::editingFinished, this, &CBQuickFillWindowController::storePrice);

    connect(m_dateButton, &QPushButton::clicked, this, &CBQuickFillWindowController::runDatePanel);
    connect(m_hide, &QCheckBox::toggled, &m_editor, &QuickFillEditor::setHidePopup);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date, 1);
    dateRow->addWidget(m_dateButton);

    auto* intro = new QLabel(QStringLiteral("Every comic of this add gets these values."), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Store:"), m_store);
    form->addRow(QStringLiteral("Collection Status:"), m_status);
    form->addRow(QStringLiteral("Quantity:"), m_quantity);
    form->addRow(QStringLiteral("Purchase Price:"), m_price);
    form->addRow(QStringLiteral("Purchase Date:"), dateRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBQuickFillWindowController::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBQuickFillWindowController::cancelWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_hide);
    layout->addWidget(buttons);

    connect(&m_editor, &QuickFillEditor::changed, this, &CBQuickFillWindowController::render);
    // The editor's OK ends the sheet as the window base's OK does.
    connect(&m_editor, &QuickFillEditor::releaseQuickFillController, this, [this] {
        // During commitWindow this signal is ignored, because that method ends the sheet itself.
        if (!m_ending)
            CBWindowController::commitWindow();
    });
    render();
}

// The blocked widgets would otherwise send the values being shown back to the editor as if the
// user had entered them. The store box is not refreshed here: it is filled once and afterwards
// only feeds the editor.
void CBQuickFillWindowController::render()
{
    const QSignalBlocker blockStatus(m_status);
    const QSignalBlocker blockQuantity(m_quantity);
    const QSignalBlocker blockHide(m_hide);
    m_status->setCurrentIndex(m_editor.collectionStatus());
    m_quantity->setValue(m_editor.quantity());
    m_hide->setChecked(m_editor.hidePopup());
    // A price being typed is left alone; otherwise 3.5 is shown as "3.50" and a missing price as
    // an empty field.
    if (!m_price->hasFocus()) {
        const auto price = m_editor.purchasePrice();
        m_price->setText(price ? QString::number(*price, 'f', 2) : QString());
    }
    const QDate date = m_editor.purchaseDate();
    m_date->setText(date.isValid() ? QLocale().toString(date, QLocale::LongFormat)
                                   : QStringLiteral("None"));
}

// An empty or unreadable text clears the price instead of storing 0; "3.50" stores 3.5.
void CBQuickFillWindowController::storePrice()
{
    const QString text = m_price->text().trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    m_editor.setPurchasePrice(ok ? std::optional(value) : std::nullopt);
}

void CBQuickFillWindowController::runDatePanel()
{
    CBCalendarPopupController calendar(this);
    const QDate current = m_editor.purchaseDate();
    calendar.setDate(current.isValid() ? current : QDate::currentDate());
    calendar.placeBelow(m_dateButton);
    // Emitted before showModal, which returns only once the calendar is done. The pointer is valid
    // only until this method ends, as the calendar lives on the stack.
    emit calendarOpened(&calendar);
    calendar.showModal();
    // Clear answers 1 without a date; a purchase date cannot be left out here, so only a chosen
    // date counts.
    if (calendar.returnCode() == 1 && calendar.date())
        m_editor.updateDate(*calendar.date());
}

void CBQuickFillWindowController::commitWindow()
{
    commitEdits(); // a store name or price still being typed belongs to the add
    m_editor.setStoreText(m_store->currentText());
    // Keeps the editor's release signal, should commit emit it, from ending the sheet a first time
    // before the base class call below does so.
    m_ending = true;
    m_editor.commit();
    m_ending = false;
    CBWindowController::commitWindow();
}

} // namespace cv

#include "moc_CBQuickFillWindowController.cpp"
