#pragma once

#include "editing/widgets/CBValuePopup.h"

#include <QDate>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace cv
{

// A calendar for one date. OK answers 1 with the chosen date; Clear answers 1 with no date (the
// caller clears the value); Cancel, Escape or a click elsewhere answer 0 and keep the date given.
class CBCalendarPopupController : public CBValuePopup
{
    Q_OBJECT
public:
    explicit CBCalendarPopupController(QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    // The date shown; with none the calendar opens on today.
    void setDate(std::optional<QDate> date);
    // A stored date text: a year alone opens on 1 January, a year and month on the 1st.
    void setDateText(const QString& text);

    bool clearHidden() const { return m_clearHidden; }
    void setClearHidden(bool hidden);

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* clearButton() const { return m_clearButton; }

public slots:
    void clearDate();

protected:
    void revert() override;

private:
    QCalendarWidget* m_calendar;
    QPushButton* m_clearButton;
    std::optional<QDate> m_date;
    std::optional<QDate> m_givenDate;
    bool m_clearHidden = true;
};

} // namespace cv
