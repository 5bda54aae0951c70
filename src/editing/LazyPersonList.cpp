/*
 * Serves name suggestions from a cached store fetch. typed() keys that cache by the first two
 * characters of the text: while the pair stays the same, longer texts are only filtered in memory,
 * and a new pair goes back to the store. The fetched object pointers stay in m_fetched between
 * calls, and their names are read again for each one.
 */
#include "editing/LazyPersonList.h"

#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/core/Predicate.h"

namespace cv
{

LazyPersonList::LazyPersonList(model::ObjectContext& context, QString entityName)
    : m_context(context)
    , m_entityName(std::move(entityName))
{
}

void LazyPersonList::fetch(const QString& prefix)
{
    model::FetchRequest request;
    request.entityName = m_entityName;
    request.predicate =
        model::Predicate::parse(u"Delegate.DisplayName CONTAINS[c] %@", {model::Value(prefix)});
    m_fetched = m_context.fetch(request).objects;
    m_fetchedPrefix = prefix;
    ++m_fetches;
}

QString LazyPersonList::nameOf(const model::Object& person)
{
    const model::Value full = person.valueForKey(u"DisplayNameOrFirstLastName");
    return full.isNil() ? person.valueForKey(u"DisplayName").toString() : full.toString();
}

QStringList LazyPersonList::typed(const QString& text)
{
    if (text.size() < 2)
        return {};
    const QString prefix = text.left(2);
    // Three or more characters narrow the persons fetched for their first two; a text pasted
    // whole has had no fetch yet.
    if (text.size() == 2 || m_fetchedPrefix.compare(prefix, Qt::CaseInsensitive) != 0)
        fetch(prefix);
    QStringList names;
    for (const model::Object* person : m_fetched) {
        const QString name = nameOf(*person);
        // Tests the name as offered, which nameOf may take from another key than the DisplayName
        // the fetch matched.
        if (name.contains(text, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

} // namespace cv
