#include "model/entities/SearchedUserValues.h"

#include "model/core/ObjectContext.h"
#include "model/core/SaveHookTexts.h"
#include "model/entities/CBUserDefinedValue.h"

#include <QStringList>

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

} // namespace

QString SearchedUserValues::compose(const QString& own, const Values& values,
                                    ObjectContext* context)
{
    QStringList texts;
    if (!own.isEmpty())
        texts << own;
    for (const auto& value : values) {
        const QString text = shownText(*value, context);
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    return texts.join(u'\n');
}

std::optional<SearchedUserValues> SearchedUserValues::of(const Values& values,
                                                         ObjectContext* context,
                                                         const QString& text)
{
    SearchedUserValues searched;
    searched.m_text = text;
    searched.m_forms.reserve(values.size());
    for (const auto& value : values) {
        if (!context || value->context() != context)
            return std::nullopt;
        searched.m_forms.push_back({value->fieldMetaKey(), value->strValue()});
    }
    return searched;
}

std::optional<QString> SearchedUserValues::ownPartOf(const QString& held,
                                                     ObjectContext* context) const
{
    if (!m_text.isNull() && held != m_text)
        return std::nullopt;
    QStringList texts;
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
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    if (texts.isEmpty())
        return held;
    const QString tail = texts.join(u'\n');
    const qsizetype ownLength = held.size() - tail.size() - 1;
    if (ownLength <= 0 || held.at(ownLength) != u'\n' || !held.endsWith(tail))
        return std::nullopt;
    QString own = held.left(ownLength);
    // An own part equal to a value's text would have kept that text out of the tail.
    if (texts.contains(own))
        return std::nullopt;
    return own;
}

} // namespace cv::model
