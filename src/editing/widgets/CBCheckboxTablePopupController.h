#pragma once

#include "editing/widgets/CBValuePopup.h"

#include <QMap>
#include <QString>

class QListWidget;

namespace cv
{

// A list of names with a checkbox each (the values of a multi-valued field). The caller gives the
// names with their check marks and, after OK (1), reads them back; Cancel (0) gives back what it
// was given.
class CBCheckboxTablePopupController : public CBValuePopup
{
    Q_OBJECT
public:
    explicit CBCheckboxTablePopupController(QWidget* parent = nullptr);

    QMap<QString, bool> dataSource() const { return m_rows; }
    void setDataSource(const QMap<QString, bool>& rows);

    QListWidget* list() const { return m_list; }

protected:
    void revert() override;

private:
    QListWidget* m_list;
    QMap<QString, bool> m_rows;
    QMap<QString, bool> m_given;
};

} // namespace cv
