#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace cv
{

namespace model
{
class Object;
class ObjectContext;
} // namespace model

// The list of the person combo box, which would be far too long to fill up front: nothing for
// one typed character, a fetch from the store at two, and from three on the fetched persons
// narrowed by what is typed.
class LazyPersonList
{
public:
    LazyPersonList(model::ObjectContext& context, QString entityName);

    // The names to offer for the text typed so far.
    QStringList typed(const QString& text);
    int fetchCount() const { return m_fetches; }

private:
    void fetch(const QString& prefix);
    static QString nameOf(const model::Object& person);

    model::ObjectContext& m_context;
    QString m_entityName;
    QString m_fetchedPrefix;
    std::vector<model::Object*> m_fetched;
    int m_fetches = 0;
};

} // namespace cv
