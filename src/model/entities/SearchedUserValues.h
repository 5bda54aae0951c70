#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cv::model
{

class CBUserDefinedValue;
class ObjectContext;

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

    // `own`, then the texts `values` show, by the rule above.
    static QString compose(const QString& own, const Values& values, ObjectContext* context);
    // The values a text was made of; `text` is that text, or null for the text the item was
    // fetched with. Nothing when a value shows its text through another context than the
    // item's: what it shows could not be worked out again from its stored form.
    static std::optional<SearchedUserValues> of(const Values& values, ObjectContext* context,
                                                const QString& text = QString());

    // The own part of `held`, when `held` is the text these values made: the values' texts
    // must end it and the rest must be an own part they would not have repeated. Nothing when
    // that cannot be shown (a text that was changed since, a value whose pick-list values were
    // deleted since, or no own part at all, which the first value's text cannot be told apart
    // from). A pick-list value renamed since is left to the caller: its readers' texts are
    // built whole in the save that renames it.
    std::optional<QString> ownPartOf(const QString& held, ObjectContext* context) const;

private:
    // Each value's field key and stored form.
    using Forms = std::vector<std::pair<QString, QString>>;

    const Forms& forms() const { return m_sharedForms ? *m_sharedForms : m_forms; }

    Forms m_forms;
    // Instead, the list that items holding the very same values share.
    std::shared_ptr<const Forms> m_sharedForms;
    QString m_text;
};

} // namespace cv::model
