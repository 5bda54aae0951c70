/*
 * Keeps an optional date in step with a calendar widget and hands it over through the popup's
 * commit and cancel paths. Picking a day writes m_date at once; OK or activating a day then
 * commits, and Clear commits with m_date empty. setDate also keeps a copy for revert, so it
 * belongs before the popup is shown.
 */
#include "editing/widgets/CBCalendarPopupController.h"

#include "editing/PopupGeometry.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{

CBCalendarPopupController::CBCalendarPopupController(QWidget* parent)
    : CBValuePopup(parent)
    , m_calendar(new QCalendarWidget(this))
    , m_clearButton(new QPushButton(tr("Clear"), this))
{
    setObjectName(QStringLiteral("CalendarPopup"));
    m_calendar->setGridVisible(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(m_clearButton, QDialogButtonBox::ResetRole);
    m_clearButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    // m_clearHidden starts out true, so Clear stays out of sight until the caller asks for it with
    // setClearHidden(false).
    m_clearButton->setVisible(!m_clearHidden);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);

    connect(m_calendar, &QCalendarWidget::selectionChanged, this,
            [this] { m_date = m_calendar->selectedDate(); });
    connect(m_calendar, &QCalendarWidget::activated, this, &CBValuePopup::commitWindow);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBValuePopup::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBValuePopup::cancelWindow);
    connect(m_clearButton, &QPushButton::clicked, this, &CBCalendarPopupController::clearDate);
}

void CBCalendarPopupController::setDate(std::optional<QDate> date)
{
    if (date && !date->isValid())
        date.reset();
    m_givenDate = date;
    m_calendar->setSelectedDate(date.value_or(QDate::currentDate()));
    // Assigned last because setSelectedDate can emit selectionChanged, whose handler writes the
    // shown day into m_date. With no date given, today is marked but m_date stays empty.
    m_date = date;
}

void CBCalendarPopupController::setDateText(const QString& text)
{
    const QDate date = PopupGeometry::pickerDate(text);
    setDate(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
}

void CBCalendarPopupController::setClearHidden(bool hidden)
{
    m_clearHidden = hidden;
    m_clearButton->setVisible(!hidden);
}

void CBCalendarPopupController::clearDate()
{
    // Emptied before finish, so a caller that reads date() after the commit finds none.
    m_date.reset();
    finish(kCommitted);
}

void CBCalendarPopupController::revert()
{
    m_date = m_givenDate;
}

} // namespace cv

#include "moc_CBCalendarPopupController.cpp"
