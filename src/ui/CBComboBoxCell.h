#pragma once

#include <QComboBox>
#include <QString>

namespace cv
{

// A combo box that carries an identifier: the user-defined field controls tag their boxes with
// the field they edit and read it back when they lay the controls out.
class CBComboBoxCell : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    QString customIdentifier() const { return m_customIdentifier; }
    void setCustomIdentifier(const QString& identifier) { m_customIdentifier = identifier; }

private:
    QString m_customIdentifier;
};

} // namespace cv
