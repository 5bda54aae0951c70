#include "model/entities/SearchedUserValues.h"

#include "model/core/ObjectContext.h"
#include "model/core/SaveHookTexts.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/UserDefinedFields.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace cv::model
{

namespace
{

// What a user-defined value of the field shows for its stored form, found once per save for all
// the items holding the same value of the field: a pick list's shown name is looked up among its
// values, a date formed in the locale's form.
template <class Make>
QString shownText(const QString& metaKey, const QString& stored, ObjectContext* context,
                  Make&& make)
{
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    return shared ? shared->text(metaKey, stored, std::forward<Make>(make)) : make();
}

QString shownText(const CBUserDefinedValue& value, ObjectContext* context)
{
    // A value that reads its field and names through another context (or none) may show
    // another text for the same stored form.
    if (value.context() != context)
        return value.stringValue();
    return shownText(value.fieldMetaKey(), value.strValue(), context,
                     [&value] { return value.stringValue(); });
}

// The distinct non-empty texts of a search text, in order; held on the stack for the number of
// fields users have, so that a comic's many values cost no block each.
using ShownTexts = QVarLengthArray<QString, 32>;

void addShown(ShownTexts& texts, const QString& text)
{
    if (!text.isEmpty() && !texts.contains(text))
        texts.push_back(text);
}

// The texts one a line, in one block; a single text is shared, not copied (an item without
// user-defined values stores its own part as built).
QString joined(const ShownTexts& texts)
{
    if (texts.isEmpty())
        return QString();
    if (texts.size() == 1)
        return texts.front();
    qsizetype size = texts.size();
    for (const QString& text : texts)
        size += text.size();
    QString all;
    all.reserve(size);
    for (const QString& text : texts) {
        if (&text != &texts.front())
            all.append(u'\n');
        all.append(text);
    }
    return all;
}

// `own`, then the shown texts other than `own` itself, one a line.
template <class Texts>
QString joinedAfter(const QString& own, const Texts& shown)
{
    ShownTexts texts;
    if (!own.isEmpty())
        texts.push_back(own);
    for (const QString& text : shown) {
        if (text != own)
            texts.push_back(text);
    }
    return joined(texts);
}

// `text`, or `held` when the two are the same: the item and its record keep the one string.
QString keptIfSame(QString text, const QString& held)
{
    return !held.isNull() && text == held ? held : text;
}

// Where the own part of a text composed after `own` ends; -1 for none, which the first value's
// text cannot be told apart from.
qsizetype ownSizeOf(const QString& own)
{
    return own.isEmpty() ? -1 : own.size();
}

using FieldAndForm = std::pair<const QString&, const QString&>;

FieldAndForm piecesOf(const std::shared_ptr<CBUserDefinedValue>& value)
{
    return {value->fieldMetaKey(), value->strValue()};
}

// The texts the values of `list` show, by `show`: each distinct non-empty text once, in order.
template <class List, class PiecesOf, class Show>
SaveHookTexts::ShownList shownListOf(const List& list, PiecesOf&& pieces, Show&& show)
{
    ShownTexts texts;
    SaveHookTexts::ShownList shown;
    for (const auto& element : list) {
        const QString text = show(element);
        if (text.isEmpty() && !pieces(element).second.isEmpty())
            shown.unshown = true;
        addShown(texts, text);
    }
    shown.texts.append(texts.constData(), texts.size());
    return shown;
}

SaveHookTexts::ShownList shownListOfValues(const SearchedUserValues::Values& values,
                                           ObjectContext* context)
{
    return shownListOf(values, piecesOf,
                       [context](const auto& value) { return shownText(*value, context); });
}

// Each value's field key and stored form.
SearchedUserValues::Forms formsOfValues(const SearchedUserValues::Values& values)
{
    SearchedUserValues::Forms forms;
    forms.reserve(values.size());
    for (const auto& value : values)
        forms.emplace_back(value->fieldMetaKey(), value->strValue());
    return forms;
}

FieldAndForm piecesOfForm(const std::pair<QString, QString>& form)
{
    return {form.first, form.second};
}

// What a value of the field shows for the stored form, as a value object holding it would.
QString shownTextOfForm(const std::pair<QString, QString>& form, ObjectContext* context)
{
    return shownText(form.first, form.second, context, [&] {
        CBUserDefinedValue value(form.first, context);
        value.setStrValue(form.second);
        return value.stringValue();
    });
}

SaveHookTexts::ShownList shownListOfForms(const SearchedUserValues::Forms& forms,
                                          ObjectContext* context)
{
    return shownListOf(forms, piecesOfForm,
                       [context](const auto& form) { return shownTextOfForm(form, context); });
}

// The own part of `held`, when `held` ends in `texts` one a line after a line of its own part
// (see ownPartOf).
template <class Texts>
std::optional<QString> ownPartAhead(const QString& held, const Texts& texts)
{
    if (texts.isEmpty())
        return held;
    // Compared piece by piece from the end, without the tail put together.
    qsizetype end = held.size();
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        const QString& text = texts[i];
        if (end < text.size() + 1 || held.at(end - text.size() - 1) != u'\n' ||
            QStringView(held).sliced(end - text.size(), text.size()) != text)
            return std::nullopt;
        end -= text.size() + 1;
    }
    if (end <= 0)
        return std::nullopt;
    QString own = held.left(end);
    // An own part equal to a value's text would have kept that text out of the tail.
    if (texts.contains(own))
        return std::nullopt;
    return own;
}

} // namespace

QString SearchedUserValues::compose(const QString& own, const Values& values,
                                    ObjectContext* context)
{
    ShownTexts texts;
    if (!own.isEmpty())
        texts.push_back(own);
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    const bool ownContext = std::all_of(
        values.begin(), values.end(), [context](const auto& v) { return v->context() == context; });
    if (shared && ownContext && !values.empty()) {
        // The comics a save rebuilds mostly hold the very same values: their texts are worked
        // out, and told apart from one another, once for all of them.
        if (const SaveHookTexts::ShownList* shown = shared->shownList(
                values, piecesOf, [&] { return shownListOfValues(values, context); }))
            return joinedAfter(own, shown->texts);
    }
    for (const auto& value : values)
        addShown(texts, shownText(*value, context));
    return joined(texts);
}

QString SearchedUserValues::compose(const QString& own, const Forms& forms, ObjectContext* context)
{
    ShownTexts texts;
    if (!own.isEmpty())
        texts.push_back(own);
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    if (shared && !forms.empty()) {
        if (const SaveHookTexts::ShownList* shown = shared->shownList(
                forms, piecesOfForm, [&] { return shownListOfForms(forms, context); }))
            return joinedAfter(own, shown->texts);
    }
    for (const auto& form : forms)
        addShown(texts, shownTextOfForm(form, context));
    return joined(texts);
}

template <class MakeForms>
SearchedUserValues
SearchedUserValues::made(ObjectContext* context, const QString& text, const Pieces& pieces,
                         std::shared_ptr<const Forms>* shownForms, MakeForms&& makeForms)
{
    SearchedUserValues searched;
    searched.m_text = text;
    searched.m_pieces = pieces;
    searched.m_storedValuesReplaced = context ? context->storedValuesReplaced() : 0;
    if (!shownForms) {
        searched.m_forms = makeForms();
        return searched;
    }
    if (!*shownForms)
        *shownForms = std::make_shared<const Forms>(makeForms());
    searched.m_sharedForms = *shownForms;
    return searched;
}

SearchedUserValues SearchedUserValues::of(Forms forms, ObjectContext* context, const QString& text,
                                          const Pieces& pieces)
{
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    SaveHookTexts::ShownList* shown =
        shared && !forms.empty()
            ? shared->shownList(forms, piecesOfForm,
                                [&] { return shownListOfForms(forms, context); })
            : nullptr;
    return made(context, text, pieces, shown ? &shown->forms : nullptr,
                [&forms] { return std::move(forms); });
}

std::optional<SearchedUserValues> SearchedUserValues::of(const Values& values,
                                                         ObjectContext* context,
                                                         const QString& text, const Pieces& pieces)
{
    if (std::any_of(values.begin(), values.end(),
                    [context](const auto& v) { return !context || v->context() != context; }))
        return std::nullopt;
    const auto formsOf = [&values] { return formsOfValues(values); };
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    // The items a save rebuilds mostly hold the very same values: they keep one list of them.
    SaveHookTexts::ShownList* shown =
        shared && !values.empty()
            ? shared->shownList(values, piecesOf,
                                [&] { return shownListOfValues(values, context); })
            : nullptr;
    return made(context, text, pieces, shown ? &shown->forms : nullptr, formsOf);
}

template <class MakeForms>
SearchedUserValues::Composed
SearchedUserValues::composedOf(const QString& own, SaveHookTexts::ShownList& shown, bool remembered,
                               ObjectContext* context, const Pieces& pieces, const QString& held,
                               MakeForms&& makeForms)
{
    Composed result;
    result.text = keptIfSame(joinedAfter(own, shown.texts), held);
    result.searched = made(context, result.text, pieces, remembered ? &shown.forms : nullptr,
                           std::forward<MakeForms>(makeForms));
    result.searched->m_ownSize = ownSizeOf(own);
    return result;
}

SearchedUserValues::Composed SearchedUserValues::composed(const QString& own, const Values& values,
                                                          ObjectContext* context,
                                                          const Pieces& pieces, const QString& held)
{
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    const bool ownContext = std::all_of(
        values.begin(), values.end(), [context](const auto& v) { return v->context() == context; });
    if (!shared || !ownContext || values.empty()) {
        Composed result{keptIfSame(compose(own, values, context), held), std::nullopt};
        result.searched = of(values, context, result.text, pieces);
        if (result.searched)
            result.searched->m_ownSize = ownSizeOf(own);
        return result;
    }
    const auto formsOf = [&values] { return formsOfValues(values); };
    if (SaveHookTexts::ShownList* kept =
            shared->shownList(values, piecesOf, [&] { return shownListOfValues(values, context); }))
        return composedOf(own, *kept, true, context, pieces, held, formsOf);
    SaveHookTexts::ShownList shown = shownListOfValues(values, context);
    return composedOf(own, shown, false, context, pieces, held, formsOf);
}

SearchedUserValues::Composed SearchedUserValues::composed(const QString& own, Forms forms,
                                                          ObjectContext* context,
                                                          const Pieces& pieces, const QString& held)
{
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    const auto take = [&forms] { return std::move(forms); };
    if (!shared || forms.empty()) {
        Composed result{keptIfSame(compose(own, forms, context), held), std::nullopt};
        result.searched = of(std::move(forms), context, result.text, pieces);
        result.searched->m_ownSize = ownSizeOf(own);
        return result;
    }
    if (SaveHookTexts::ShownList* kept = shared->shownList(
            forms, piecesOfForm, [&] { return shownListOfForms(forms, context); }))
        return composedOf(own, *kept, true, context, pieces, held, take);
    SaveHookTexts::ShownList shown = shownListOfForms(forms, context);
    return composedOf(own, shown, false, context, pieces, held, take);
}

std::optional<QString> SearchedUserValues::composeAgain(const QString& own,
                                                        ObjectContext* context) const
{
    const Forms& forms = this->forms();
    const UserDefinedFieldRegistry* registry = UserDefinedFields::registryOf(context);
    for (const auto& form : forms) {
        if (!UserDefinedFields::findByMetaKey(registry, form.first, context))
            return std::nullopt;
    }
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    const SaveHookTexts::ShownList* shown =
        shared && !forms.empty()
            ? shared->shownList(forms, piecesOfForm,
                                [&] { return shownListOfForms(forms, context); })
            : nullptr;
    if (shown) {
        if (shown->unshown)
            return std::nullopt;
        return joinedAfter(own, shown->texts);
    }
    ShownTexts texts;
    if (!own.isEmpty())
        texts.push_back(own);
    for (const auto& form : forms) {
        const QString text = shownTextOfForm(form, context);
        if (text.isEmpty() && !form.second.isEmpty())
            return std::nullopt;
        addShown(texts, text);
    }
    return joined(texts);
}

SearchedUserValues SearchedUserValues::madeAgain(ObjectContext* context, const QString& text,
                                                 const Pieces& pieces, qsizetype ownSize) const
{
    SearchedUserValues searched = *this;
    searched.m_text = text;
    searched.m_pieces = pieces;
    searched.m_ownSize = ownSize > 0 ? ownSize : -1;
    searched.m_storedValuesReplaced = context ? context->storedValuesReplaced() : 0;
    return searched;
}

QString SearchedUserValues::storedText(const ObjectContext* context) const
{
    if (!context || context->storedValuesReplaced() != m_storedValuesReplaced)
        return QString();
    return m_text;
}

std::optional<QString> SearchedUserValues::storedPiece(size_t index,
                                                       const ObjectContext* context) const
{
    const QString held = storedText(context);
    if (held.isNull() || index >= m_pieces.size())
        return std::nullopt;
    const Piece piece = m_pieces[index];
    if (piece.at < 0 || piece.size < 0 || qsizetype(piece.at) + piece.size > held.size())
        return std::nullopt;
    return piece.size == 0 ? QString() : held.sliced(piece.at, piece.size);
}

std::optional<QString> SearchedUserValues::ownPartOf(const QString& held,
                                                     ObjectContext* context) const
{
    if (!m_text.isNull() && held != m_text)
        return std::nullopt;
    // Known where it ends, the own part is taken as it stands, whatever the values show now:
    // the shown texts of every value are not worked out again only to be compared.
    if (!m_text.isNull() && m_ownSize > 0 && m_ownSize <= held.size() &&
        (m_ownSize == held.size() || held.at(m_ownSize) == u'\n'))
        return held.left(m_ownSize);
    const auto pieces = piecesOfForm;
    const auto show = [context](const auto& form) { return shownTextOfForm(form, context); };
    const Forms& forms = this->forms();
    SaveHookTexts* shared = context ? context->saveHookTexts() : nullptr;
    const SaveHookTexts::ShownList* shown =
        shared && !forms.empty()
            ? shared->shownList(forms, pieces, [&] { return shownListOf(forms, pieces, show); })
            : nullptr;
    if (shown) {
        // A stored form shows something unless the pick-list values it names are gone: what
        // it showed when the held text was made is not known.
        if (shown->unshown)
            return std::nullopt;
        return ownPartAhead(held, shown->texts);
    }
    ShownTexts texts;
    for (const auto& form : forms) {
        const QString text = show(form);
        if (text.isEmpty() && !form.second.isEmpty())
            return std::nullopt;
        addShown(texts, text);
    }
    return ownPartAhead(held, texts);
}

} // namespace cv::model
