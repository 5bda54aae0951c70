#pragma once

#include <QLineEdit>

namespace cv::userfields
{

// A line of the user-defined tab. While several items are edited, Delete in the empty line marks
// it to clear the field in every item (shown by its placeholder); typing takes the mark away.
class UDFClearableLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit UDFClearableLineEdit(QWidget* parent = nullptr);

    void setIsEditingMultipleValues(bool multiple);
    bool isClearMultipleValuesSet() const { return m_clear; }
    void setClearAll(bool on);
    void setNormalPlaceholder(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_multiple = false;
    bool m_clear = false;
    QString m_placeholder;
};

} // namespace cv::userfields
