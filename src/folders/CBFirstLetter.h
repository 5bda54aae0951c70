#pragma once

#include "model/core/Value.h"

#include <QString>

namespace cv
{

// One first-letter bucket of a folder level: the letter and the level's values filed under it,
// each once, in the order added.
class CBFirstLetter
{
public:
    // A new bucket for `letter`, kept in upper case.
    static CBFirstLetter firstLetter(const QString& letter);

    const QString& letter() const { return m_letter; }
    const model::ValueList& items() const { return m_items; }

    void addItem(const model::Value& item);
    void addItems(const model::ValueList& items);
    void clearItems() { m_items.clear(); }

    // The bucket folder's title: "0-9" for a letter of digits only, "-..-" for ".", else the
    // letter in upper case.
    QString folderForletter() const;
    QString description() const;

private:
    QString m_letter;
    model::ValueList m_items;
};

} // namespace cv
