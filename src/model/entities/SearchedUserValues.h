#pragma once

#include "model/core/SaveHookTexts.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cv::model
{

class CBUserDefinedValue;
class ObjectContext;

// Where a part of an item's own search text stands in it (a long text read from the store on
// first use, or what the item's records show): a later build takes it from there instead of
// reading or working it out again. `at` -1: not known.
struct SearchTextPiece {
    qint32 at = -1;
    qint32 size = 0;
};

// The user-defined part of a collectible's search text, and the values a held text was made of.
//
// A search text is the product's own part, then the shown text of each user-defined value, each
// distinct non-empty text once and none repeating the own part, one a line. Knowing the stored
// forms of the values a held text was made of, a save that changed nothing but user-defined
// values takes the own part back out of the held text instead of working it out again from every
// value the product shows (stories, credits, pick lists ...), which is most of such a save.
class SearchedUserValues
{
public:
    using Values = std::vector<std::shared_ptr<CBUserDefinedValue>>;
    // Each value's field key and stored form.
    using Forms = std::vector<std::pair<QString, QString>>;
    using Piece = SearchTextPiece;
    static constexpr size_t kPieces = 3;
    using Pieces = std::array<Piece, kPieces>;

    // `own`, then the texts `values` show, by the rule above.
    static QString compose(const QString& own, const Values& values, ObjectContext* context);
    // The same for values known by their stored forms (ItemUserDefinedValues::storedForms).
    static QString compose(const QString& own, const Forms& forms, ObjectContext* context);
    // The values a text was made of; `text` is that text, or null for the text the item was
    // fetched with. Nothing when a value shows its text through another context than the
    // item's: what it shows could not be worked out again from its stored form.
    static std::optional<SearchedUserValues> of(const Values& values, ObjectContext* context,
                                                const QString& text = QString(),
                                                const Pieces& pieces = {});
    // The values of `forms` made `text`.
    static SearchedUserValues of(Forms forms, ObjectContext* context, const QString& text,
                                 const Pieces& pieces);

    // compose() of `own` and the values, with the record of the values that made the text (as
    // of() gives it): the texts the values show are worked out once for both, where a list no
    // item before held had them worked out twice. The record keeps `held` when the text is the
    // same, and knows where the own part ends.
    struct Composed;
    static Composed composed(const QString& own, const Values& values, ObjectContext* context,
                             const Pieces& pieces, const QString& held);
    static Composed composed(const QString& own, Forms forms, ObjectContext* context,
                             const Pieces& pieces, const QString& held);

    // `own` and the texts these values show now, as compose gives them for the values read
    // again from the stored text they were read from; nothing when reading would not give the
    // same values (a field removed since, a stored form whose pick-list values are gone).
    std::optional<QString> composeAgain(const QString& own, ObjectContext* context) const;
    // These values, as the values `text` was made of with its long texts at `pieces` after an
    // own part `ownSize` long.
    SearchedUserValues madeAgain(ObjectContext* context, const QString& text, const Pieces& pieces,
                                 qsizetype ownSize) const;

    // The own part of `held`, when `held` is the text these values made. Where a composing of
    // this program made it, the own part's end is known; otherwise (the text a row was fetched
    // with) the values' texts must end it and the rest must be an own part they would not have
    // repeated. Nothing when that cannot be shown (a text that was changed since, a value whose
    // pick-list values were deleted since, or no own part at all, which the first value's text
    // cannot be told apart from). A pick-list value renamed since is left to the caller: its
    // readers' texts are built whole in the save that renames it.
    std::optional<QString> ownPartOf(const QString& held, ObjectContext* context) const;
    // The text these values made, when the store holds it as the item's own change stored it:
    // nothing has replaced the values of `context`'s objects since (a merge, a row read again).
    // Null when that is not known, or when the values were of a fetched row.
    QString storedText(const ObjectContext* context) const;
    // Piece `index` of the stored text, while the store holds that text (as storedText); nothing
    // when it is not known.
    std::optional<QString> storedPiece(size_t index, const ObjectContext* context) const;
    const Pieces& pieces() const { return m_pieces; }

private:
    const Forms& forms() const { return m_sharedForms ? *m_sharedForms : m_forms; }
    // The text and pieces as built now, with the forms `makeForms` gives: the one copy the
    // save's shown list keeps (`shownForms`, made by its first item), when the save keeps one,
    // else the item's own.
    template <class MakeForms>
    static SearchedUserValues made(ObjectContext* context, const QString& text,
                                   const Pieces& pieces, std::shared_ptr<const Forms>* shownForms,
                                   MakeForms&& makeForms);
    // The composed text of `own` and a list's shown texts, with its record made from `forms`.
    template <class MakeForms>
    static Composed composedOf(const QString& own, SaveHookTexts::ShownList& shown, bool remembered,
                               ObjectContext* context, const Pieces& pieces, const QString& held,
                               MakeForms&& makeForms);

    Forms m_forms;
    // Instead, the list that items holding the very same values share.
    std::shared_ptr<const Forms> m_sharedForms;
    QString m_text;
    quint64 m_storedValuesReplaced = 0; // the context's count when m_text was made
    qsizetype m_ownSize = -1;           // where the own part of m_text ends; -1: not known
    Pieces m_pieces;
};

struct SearchedUserValues::Composed {
    QString text;
    std::optional<SearchedUserValues> searched;
};

} // namespace cv::model
