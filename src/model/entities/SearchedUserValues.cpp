#include "model/entities/SearchedUserValues.h"

#include "model/core/ObjectContext.h"
#include "model/core/SaveHookTexts.h"
#include "model/entities/CBUserDefinedValue.h"

#include <QStringList>
#include <QVarLengthArray>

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

} // namespace

QString SearchedUserValues::compose(const QString& own, const Values& values,
                                    ObjectContext* context)
{
    ShownTexts texts;
    if (!own.isEmpty())
        texts.push_back(own);
    for (const auto& value : values)
        addShown(texts, shownText(*value, context));
    return joined(texts);
}

std::optional<SearchedUserValues> SearchedUserValues::of(const Values& values,
                                                         ObjectContext* context,
                                                         const QString& text,
                                                         const Pieces& pieces)
{
    SearchedUserValues searched;
    searched.m_text = text;
    searched.m_pieces = pieces;
    searched.m_storedValuesReplaced = context ? context->storedValuesReplaced() : 0;
    searched.m_forms.reserve(values.size());
    for (const auto& value : values) {
        if (!context || value->context() != context)
            return std::nullopt;
        searched.m_forms.push_back({value->fieldMetaKey(), value->strValue()});
    }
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
    ShownTexts texts;
    for (const Form& form : m_forms) {
        const QString text = shownText(form.metaKey, form.stored, context, [&] {
            CBUserDefinedValue value(form.metaKey, context);
            value.setStrValue(form.stored);
            return value.stringValue();
        });
        // A stored form shows something unless the pick-list values it names are gone: what
        // it showed when the held text was made is not known.
        if (text.isEmpty() && !form.stored.isEmpty())
            return std::nullopt;
        addShown(texts, text);
    }
    if (texts.isEmpty())
        return held;
    // The held text must end in the values' texts, one a line, after a line of its own part;
    // compared piece by piece from the end, without the tail put together.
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

} // namespace cv::model
