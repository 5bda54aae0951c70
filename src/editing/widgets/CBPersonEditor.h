#pragma once

#include "ui/CBWindowController.h"

#include <QHash>

class QLineEdit;

namespace cv
{

namespace model
{
class Object;
}

// The small editor of one person of the edit window's tables: a creator's or a character's
// name, its first and last name, a character's alias and the person's web address. OK writes the
// changed values into the person (inside the edit window's undo group, so the window's Cancel
// takes them back) and renews its sort name; an emptied display name is refused, the person
// keeps its own.
class CBPersonEditor : public CBWindowController
{
    Q_OBJECT
public:
    explicit CBPersonEditor(model::Object& person, QWidget* parent = nullptr);

    QLineEdit* field(const QString& key) const { return m_fields.value(key); }
    // The keys the editor shows for its person, in display order.
    const QStringList& keys() const { return m_keys; }

public slots:
    void commitWindow() override;

private:
    model::Object& m_person;
    QStringList m_keys;
    QHash<QString, QLineEdit*> m_fields;
};

} // namespace cv
