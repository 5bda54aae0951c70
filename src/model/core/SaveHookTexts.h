#pragma once

#include "model/core/TextsByIdentity.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>
#include <unordered_map>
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

    // What a piece of an item's stored user-defined text (a field's element, a value's element)
    // reads as: the same piece reads alike in every item of a save that holds it.
    struct ReadPiece {
        bool known = false; // false: only reading the item's whole text tells
        bool kept = false;  // the piece gives a value (a field element: names a field)
        QString metaKey;
        QString stored; // a value's stored form
        int type = -1;  // a field element: the type its values are read as
    };
    // The reading of `piece`, made by `make` the first time the piece is met in the save.
    template <class Make>
    const ReadPiece& readPiece(QStringView piece, Make&& make)
    {
        auto found = m_pieces.find(piece);
        if (found == m_pieces.end())
            found = m_pieces.emplace(piece.toString(), std::forward<Make>(make)()).first;
        return found->second;
    }

private:
    // Looked up by a view into the item's text: no copy of the piece is made to find it.
    struct PieceHash {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct PieceEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };

    QHash<std::pair<QString, QString>, QString> m_texts;
    TextsByIdentity<ShownList> m_lists;
    std::unordered_map<QString, ReadPiece, PieceHash, PieceEqual> m_pieces;
};

} // namespace cv::model
