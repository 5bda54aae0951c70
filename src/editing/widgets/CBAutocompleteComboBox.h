#pragma once

#include <QComboBox>

namespace cv
{

// An editable combo box that drops its list open on the first keystroke of an edit and makes a
// text of a single character upper case (the first letter of a title).
class CBAutocompleteComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CBAutocompleteComboBox(QWidget* parent = nullptr);

    // The next text change is the first of an edit; set when editing begins, and by an owner
    // whose window becomes active again.
    bool firstType() const { return m_firstType; }
    void setFirstType(bool first) { m_firstType = first; }

    // Drops the list open.
    void showPopupList();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void onTextEdited(const QString& text);

    bool m_firstType = false;
};

} // namespace cv
