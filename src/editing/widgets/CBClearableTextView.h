#pragma once

#include "editing/ClearAllState.h"
#include "editing/FieldInput.h"

#include <QPlainTextEdit>

namespace cv
{

// A multi-line text field of the edit windows with the clear-all gesture of multiple edit (see
// CBClearableTextField).
class CBClearableTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CBClearableTextView(QWidget* parent = nullptr);

    bool isEditingMultipleValues() const { return m_state.isEditingMultipleValues(); }
    void setIsEditingMultipleValues(bool multiple);
    bool isClearMultipleValuesSet() const { return m_state.isClearAll(); }
    void resetClearableObject();

    FieldInput fieldInput() const { return {toPlainText(), isClearMultipleValuesSet(), false}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool endClearAll();
    void showText(const QString& text);

    ClearAllState m_state{ClearAllState::Kind::Text};
};

} // namespace cv
