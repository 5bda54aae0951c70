#pragma once

// The parsed form of predicates, shared by the parser, the evaluator and the SQL translation.
// Private to the model core.

#include "model/core/KeyPath.h"
#include "model/core/Predicate.h"
#include "model/core/TextFold.h"

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace cv::model
{

class ClassInfo;
class ClassRegistry;

namespace detail
{

enum class Op : std::uint8_t {
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Contains,
    BeginsWith,
    EndsWith,
    Like,
    Matches,
    In,
    Between
};
enum class Modifier : std::uint8_t { Direct, Any, All, None };

// One side of a comparison: a constant or a key path.
class Expr
{
public:
    static Expr constant(Value v)
    {
        Expr e;
        e.m_constant = std::move(v);
        return e;
    }
    static Expr path(KeyPath p)
    {
        Expr e;
        e.m_path = std::move(p);
        e.m_isPath = true;
        return e;
    }
    bool isConstant() const { return !m_isPath; }
    const Value& constantValue() const { return m_constant; }
    const KeyPath& keyPath() const { return m_path; }

    Value evaluate(const Reflectable& object) const
    {
        return m_isPath ? m_path.evaluate(object) : m_constant;
    }
    template <class F>
    void visit(const Reflectable& object, F&& f) const
    {
        if (m_isPath) {
            m_path.visit(object, std::forward<F>(f));
            return;
        }
        if (m_constant.isCollection()) {
            for (const Value& v : m_constant.toValueList())
                if (!f(v))
                    return;
            return;
        }
        f(m_constant);
    }

private:
    Value m_constant;
    KeyPath m_path;
    bool m_isPath = false;
};

} // namespace detail

struct Predicate::Node {
    enum class Kind : std::uint8_t { True, False, And, Or, Not, Comparison, Test };
    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const Node>> children;

    // Comparisons.
    detail::Modifier modifier = detail::Modifier::Direct;
    detail::Expr lhs;
    detail::Op op = detail::Op::Eq;
    detail::Expr rhs;
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
    TextFold fold{false, false};
    TextFold diacriticFold{false, false};
    // Precomputed from a constant right-hand side.
    QString foldedConstant;
    std::optional<QRegularExpression> regex;

    // Tests given as code.
    Predicate::Test test;
    QString testDescription;
    std::shared_ptr<const Predicate::Preselection> preselection;
};

namespace detail
{

// Fills the folds and the precomputed constants of a comparison node.
void prepareComparison(Predicate::Node& node);
QRegularExpression compilePattern(const Predicate::Node& node, const QString& pattern);
std::shared_ptr<const Predicate::Node> parsePredicate(QStringView format,
                                                      const ValueList& arguments, QString* error);
QString describe(const Predicate::Node& node);
bool translate(const Predicate::Node& node, const ClassInfo& entity, const ClassRegistry& classes,
               const QString& alias, Predicate::Sql& out);

} // namespace detail
} // namespace cv::model
