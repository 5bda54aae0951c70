#pragma once

#include "editing/ClearAllState.h"
#include "editing/FieldInput.h"

#include <QComboBox>

#include <functional>

namespace cv
{

// An editable combo box of the edit windows with the clear-all gesture of multiple edit (see
// CBClearableTextField); while clear-all is on it shows no frame. In multiple edit a clear-all
// combo box empties the value (no pick-list value) in every item.
class CBClearableComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CBClearableComboBox(QWidget* parent = nullptr);

    bool isEditingMultipleValues() const { return m_state.isEditingMultipleValues(); }
    void setIsEditingMultipleValues(bool multiple);
    bool isClearMultipleValuesSet() const { return m_state.isClearAll(); }
    void resetClearableObject();

    // The pick list's values: the drop-down offers them, and typing shows those that contain
    // the typed text (ignoring case) to choose from. The text shown stays as it is.
    void setPickListValues(const QStringList& values);

    // Capitalisation while typing: each keystroke's text goes through `capitaliser` (none: the
    // text stays as typed).
    void setCapitaliser(std::function<QString(const QString&)> capitaliser)
    {
        m_capitaliser = std::move(capitaliser);
    }

    FieldInput fieldInput() const { return {currentText(), isClearMultipleValuesSet(), true}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited();
    void capitalise();
    void updateLook();

    ClearAllState m_state{ClearAllState::Kind::Text};
    std::function<QString(const QString&)> m_capitaliser;
};

} // namespace cv
