#pragma once

#include "model/core/TextsByIdentity.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <utility>
#include <vector>

namespace cv::model
{

// Texts worked out from values that many saved objects share (what a user-defined value shows:
// the name of the pick-list value it names, its date in the locale's form), kept while one
// save's hooks run, so that each is worked out once for the save and not once for every object
// holding it. A context keeps one only for as long as its hooks run: between saves the names
// and the fields those texts come from may change.
class SaveHookTexts
{
public:
    // The text under (`kind`, `key`), made by `make` the first time it is asked for.
    template <class Make>
    QString text(const QString& kind, const QString& key, Make&& make)
    {
        auto found = m_texts.constFind(std::pair(kind, key));
        if (found == m_texts.cend())
            found = m_texts.insert(std::pair(kind, key), std::forward<Make>(make)());
        return *found;
    }

    // Each value's field key and stored form.
    using Forms = std::vector<std::pair<QString, QString>>;
    // The texts a list of values shows.
    struct ShownList {
        QVarLengthArray<QString, 8> texts; // the distinct non-empty texts, in order
        bool unshown = false; // a stored form shows nothing (its pick-list values are gone)
        // The list's forms as items keep them past the save, shared by the items holding it;
        // made by the first that keeps them.
        std::shared_ptr<const Forms> forms;
    };
    // The texts of a list of values, worked out once for every item holding the very same list
    // (see TextsByIdentity): `pieces` gives each value's field key and stored form. Nothing the
    // first time a list is met: the caller works its texts out itself.
    template <class List, class Pieces, class Make>
    ShownList* shownList(const List& list, Pieces&& pieces, Make&& make)
    {
        return m_lists.find(list, std::forward<Pieces>(pieces), std::forward<Make>(make));
    }

private:
    QHash<std::pair<QString, QString>, QString> m_texts;
    TextsByIdentity<ShownList> m_lists;
};

} // namespace cv::model
