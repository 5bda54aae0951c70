#pragma once

#include "model/core/Value.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace cv::model
{

class ClassInfo;
class ClassRegistry;
class Reflectable;

// A filter in the predicate language the tables and operations use: comparisons (==, =, !=, <>,
// <, <=, >, >=) with [c] [d] [cd] options, nil, YES/NO, numbers, quoted texts, IN, CONTAINS,
// BEGINSWITH, ENDSWITH, LIKE, MATCHES, BETWEEN, ANY/ALL/NONE, @count, AND/OR/NOT (&&, ||, !),
// parentheses, TRUEPREDICATE/FALSEPREDICATE and the arguments %@ %K %d %i %ld %f. Parsed once,
// evaluated many times; copies share the parsed form. A predicate that failed to parse is
// invalid, evaluates false and carries the parse error.
class Predicate
{
public:
    struct Node;

    // The empty predicate matches everything (like TRUEPREDICATE).
    Predicate() = default;
    static Predicate parse(QStringView format, std::initializer_list<Value> arguments = {});
    static Predicate parse(QStringView format, const ValueList& arguments);

    // Builders for code that composes predicates.
    static Predicate equals(QStringView keyPath, const Value& value);
    static Predicate andPredicate(const QList<Predicate>& predicates);
    static Predicate orPredicate(const QList<Predicate>& predicates);
    static Predicate notPredicate(const Predicate& predicate);
    // A test the language cannot state, such as one that needs the field registry to read an
    // object's value. `description` stands for it in `toString()`. The store cannot run it, so
    // a fetch with it filters in memory.
    using Test = std::function<bool(const Reflectable&)>;
    static Predicate fromTest(QString description, Test test);
    // A test that knows which stored rows of one table it can match (from an index of the store,
    // say). A context that holds the table in memory then tests those rows' objects and its
    // unsaved objects only, instead of every object. `rows` answers nullopt when it cannot say
    // (every object is tested then); it is called on the fetching thread.
    struct Preselection {
        QString table;
        std::function<std::optional<std::vector<qint64>>()> rows;
    };
    static Predicate fromTest(QString description, Test test, Preselection preselection);
    // The preselection of a test, alone or as a term of an AND; nullopt for other shapes.
    std::optional<Preselection> preselection() const;

    bool isEmpty() const { return !m_root && m_error.isEmpty(); }
    bool isValid() const { return m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }
    // Canonical text, e.g. "Series.DisplayName ==[cd] \"x\"".
    QString toString() const;

    bool evaluate(const Reflectable& object) const;

    // SQL for the simple shapes the store can run itself: an attribute or one to-one hop compared
    // with a constant, nil tests, IN over constants, combined with AND, OR, NOT. nullopt when any
    // part is of another shape (the caller then filters in memory). Column and table names come
    // from the class descriptions; `alias` is the SQL name of the entity's table in the query.
    // Rows are keyed by the integer column "id"; a to-one hop reads its destination's row
    // through a sub-select on the destination's table.
    struct Sql {
        QString where;
        ValueList bindings;
        // Tables read through a to-one hop: the caller's unsaved edits there are not in the SQL.
        QStringList destinationTables;
    };
    std::optional<Sql> toSql(const ClassInfo& entity, const ClassRegistry& classes,
                             const QString& alias) const;

    // `keyPath == constant` (any options), alone or as a term of an AND: every object the
    // predicate matches holds that value under the fold, so a caller can look candidates up by
    // value instead of evaluating each object. nullopt for other shapes. The caller decides
    // whether it can index the path (one key, or keys naming the object itself, such as the
    // folded "Delegate.DisplayName").
    struct Lookup {
        QString keyPath;
        Value value;
        bool caseInsensitive = false;
        bool diacriticInsensitive = false;
    };
    std::optional<Lookup> equalityLookup() const;

private:
    Predicate(std::shared_ptr<const Node> root)
        : m_root(std::move(root))
    {
    }
    static Predicate combine(int kind, const QList<Predicate>& predicates);

    std::shared_ptr<const Node> m_root;
    QString m_error;
};

} // namespace cv::model
