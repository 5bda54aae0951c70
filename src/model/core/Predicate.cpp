/*
 * Builds predicates as trees of shared nodes, either parsed from text or put together by the
 * factory functions, and answers them in two ways: in memory against one object, or as an SQL
 * condition. An in-memory evaluation walks the tree down to its comparisons, which take their
 * values from the object and pass through folding, equality, ordering or pattern matching. A
 * predicate without a root matches everything, while an invalid one matches nothing and makes each
 * combination it enters invalid. The preselection and equality lookups read only the top of the
 * tree, to find a term that every match must satisfy.
 */
#include "model/core/Predicate.h"

#include "model/core/KeyPath.h"
#include "model/core/PredicateNode.h"
#include "model/core/Reflectable.h"
#include "model/core/SortDescriptor.h"

#include <QRegularExpression>

#include <cmath>

namespace cv::model
{

using detail::Expr;
using detail::Modifier;
using detail::Op;
using Node = Predicate::Node;

namespace
{

// The folded form of a text value, in a per-thread buffer reused between calls so that
// evaluating over many objects does not allocate.
QStringView foldInto(const TextFold& fold, QStringView text, std::u16string& buffer)
{
    // The result views either the caller's text or the buffer, so it holds only until that text
    // goes or the buffer is filled again.
    if (fold.isIdentity())
        return text;
    fold.fold(text, buffer);
    return QStringView(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

bool textsEqual(const Node& n, const QString& a, const Value& b)
{
    if (!b.isString())
        return false;
    if (n.fold.isIdentity())
        return a == b.stringRef();
    // Two buffers, because both folded views must be alive at once for the comparison; with one,
    // the second fold would overwrite the first.
    thread_local std::u16string left;
    thread_local std::u16string right;
    return foldInto(n.fold, a, left) == foldInto(n.fold, b.stringRef(), right);
}

bool valuesEqual(const Node& n, const Value& a, const Value& b)
{
    if (a.isString() && b.isString())
        return textsEqual(n, a.stringRef(), b);
    return a == b;
}

// The right-hand text folded: precomputed for constants, folded now otherwise.
QStringView rightText(const Node& n, const Value& r, std::u16string& buffer)
{
    // For a constant, r is not looked at: its folded text was stored in the node beforehand, which
    // saves a fold for each object.
    if (n.rhs.isConstant())
        return n.foldedConstant;
    return foldInto(n.fold, r.stringRef(), buffer);
}

// The sign of l against r, or nullopt when the two have no order, as with nil on either side.
// Callers take nullopt as "no match", whichever way the comparison points.
std::optional<int> order(const Node& n, const Value& l, const Value& r)
{
    if (l.isNil() || r.isNil())
        return std::nullopt;
    if (l.isString() && r.isString()) {
        thread_local std::u16string left;
        thread_local std::u16string right;
        const int c =
            foldInto(n.fold, l.stringRef(), left).compare(foldInto(n.fold, r.stringRef(), right));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (l.isNumber() && r.isNumber() && !std::isnan(l.toDouble()) && !std::isnan(r.toDouble()))
        return compareNumbers(l, r); // exact, also for integers beyond 2^53
    // Two texts or two proper numbers were settled above, so a text "10" against the number 9 is
    // compared here as 10 against 9 and gives 1, where comparing characters would put it first.
    if ((l.isNumber() || l.isString()) && (r.isNumber() || r.isString())) {
        // A number against a text compares the text's number.
        const double x = l.toDouble();
        const double y = r.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (l.type() == r.type() && l.type() == Value::Type::DateTime)
        return compareValues(l, r, Comparator::Compare);
    return std::nullopt;
}

// Only the diacritic fold is applied to the subject here. A pattern not compiled ahead is compiled
// again at each call, and one that is invalid matches nothing.
bool regexMatch(const Node& n, const Value& l, const Value& r)
{
    if (!l.isString())
        return false;
    thread_local std::u16string buffer;
    const QStringView subject = foldInto(n.diacriticFold, l.stringRef(), buffer);
    if (n.regex)
        return n.regex->match(subject).hasMatch();
    if (!r.isString())
        return false;
    const QRegularExpression re = detail::compilePattern(n, r.stringRef());
    return re.isValid() && re.match(subject).hasMatch();
}

bool compareOne(const Node& n, const Value& l, const Value& r)
{
    switch (n.op) {
    case Op::Eq:
        return valuesEqual(n, l, r);
    // The exact opposite of Eq, so nil does differ from a text, although neither is less or
    // greater than the other.
    case Op::Ne:
        return !valuesEqual(n, l, r);
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        const std::optional<int> c = order(n, l, r);
        if (!c)
            return false;
        switch (n.op) {
        case Op::Lt:
            return *c < 0;
        case Op::Le:
            return *c <= 0;
        case Op::Gt:
            return *c > 0;
        default:
            return *c >= 0;
        }
    }
    case Op::Contains:
        if (l.isString() && r.isString()) {
            thread_local std::u16string left;
            thread_local std::u16string right;
            return foldInto(n.fold, l.stringRef(), left).contains(rightText(n, r, right));
        }
        // A collection contains r when one member equals it as a whole, under the same folding as
        // Eq; parts of a member's text do not count.
        if (l.isCollection()) {
            for (const Value& member : l.toValueList())
                if (valuesEqual(n, member, r))
                    return true;
        }
        return false;
    case Op::BeginsWith:
    case Op::EndsWith: {
        if (!l.isString() || !r.isString())
            return false;
        thread_local std::u16string left;
        thread_local std::u16string right;
        const QStringView subject = foldInto(n.fold, l.stringRef(), left);
        const QStringView affix = rightText(n, r, right);
        return n.op == Op::BeginsWith ? subject.startsWith(affix) : subject.endsWith(affix);
    }
    case Op::Like:
    case Op::Matches:
        return regexMatch(n, l, r);
    case Op::In:
        if (r.isCollection()) {
            for (const Value& member : r.toValueList())
                if (valuesEqual(n, l, member))
                    return true;
            return false;
        }
        // Between two texts, In is Contains with the sides swapped: "man" is in "Batman".
        if (l.isString() && r.isString()) {
            thread_local std::u16string left;
            thread_local std::u16string right;
            return foldInto(n.fold, r.stringRef(), right)
                .contains(foldInto(n.fold, l.stringRef(), left));
        }
        return false;
    // Both bounds are included and must come lowest first: 5 against {1, 10} gives low 1 and high
    // -1, a match, but against {10, 1} low is -1 and nothing can match. A bound that has no order
    // with l also fails the test.
    case Op::Between: {
        const ValueList bounds = r.toValueList();
        if (bounds.size() != 2)
            return false;
        const std::optional<int> low = order(n, l, bounds[0]);
        const std::optional<int> high = order(n, l, bounds[1]);
        return low && high && *low >= 0 && *high <= 0;
    }
    }
    return false;
}

bool evaluateNode(const Node& n, const Reflectable& object)
{
    switch (n.kind) {
    case Node::Kind::True:
        return true;
    case Node::Kind::False:
        return false;
    // With no children, And is true and Or below is false; both stop at the first child that
    // decides the result.
    case Node::Kind::And:
        for (const auto& c : n.children)
            if (!evaluateNode(*c, object))
                return false;
        return true;
    case Node::Kind::Or:
        for (const auto& c : n.children)
            if (evaluateNode(*c, object))
                return true;
        return false;
    case Node::Kind::Not:
        return !evaluateNode(*n.children.front(), object);
    case Node::Kind::Test:
        return n.test && n.test(object);
    case Node::Kind::Comparison:
        break;
    }
    // Evaluated once, ahead of the visit, and then compared with each value the left side yields.
    const Value r = n.rhs.evaluate(object);
    if (n.modifier == Modifier::Direct)
        return compareOne(n, n.lhs.evaluate(object), r);
    // ANY and NONE stop at the first match, ALL at the first counter-example; ALL and NONE over
    // no members are true (an item without credits has no writer).
    bool found = false;
    // The visit looks for the result that decides the answer. For ALL > 4 over 5, 2 and 7, that is
    // a comparison giving false: 2 sets found, 7 is not visited, and the answer is !found, false.
    const bool wantMatch = n.modifier != Modifier::All;
    n.lhs.visit(object, [&](const Value& leaf) {
        if (compareOne(n, leaf, r) == wantMatch) {
            found = true;
            return false;
        }
        return true;
    });
    return n.modifier == Modifier::Any ? found : !found;
}

} // namespace

Predicate Predicate::parse(QStringView format, std::initializer_list<Value> arguments)
{
    return parse(format, ValueList(arguments));
}

Predicate Predicate::parse(QStringView format, const ValueList& arguments)
{
    QString error;
    std::shared_ptr<const Node> root = detail::parsePredicate(format, arguments, &error);
    Predicate p(root);
    // A null root alone would read as the predicate that matches everything, so a failed parse
    // needs an error text even when the parser left none.
    if (!root)
        p.m_error = error.isEmpty() ? QStringLiteral("Unable to parse the predicate") : error;
    return p;
}

Predicate Predicate::equals(QStringView keyPath, const Value& value)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Comparison;
    n->lhs = Expr::path(KeyPath(keyPath));
    n->op = Op::Eq;
    n->rhs = Expr::constant(value);
    // Comes once the operator and both sides are set, as it prepares the node from them.
    detail::prepareComparison(*n);
    return Predicate(n);
}

Predicate Predicate::fromTest(QString description, Test test)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Test;
    n->test = std::move(test);
    n->testDescription = std::move(description);
    return Predicate(n);
}

Predicate Predicate::fromTest(QString description, Test test, Preselection preselection)
{
    Predicate predicate = fromTest(std::move(description), std::move(test));
    // The cast is sound because fromTest has just made this node as a non-const object and no
    // other predicate shares it yet.
    auto n = std::const_pointer_cast<Node>(predicate.m_root);
    n->preselection = std::make_shared<const Preselection>(std::move(preselection));
    return predicate;
}

std::optional<Predicate::Preselection> Predicate::preselection() const
{
    if (!m_root)
        return std::nullopt;
    if (m_root->kind == Node::Kind::Test && m_root->preselection)
        return *m_root->preselection;
    // Only a term of a top-level And may narrow the whole: under Or or Not, objects outside the
    // preselection could still match. The first term that has one wins, and an And nested within
    // is not searched.
    if (m_root->kind != Node::Kind::And)
        return std::nullopt;
    for (const auto& term : m_root->children) {
        if (term->kind == Node::Kind::Test && term->preselection)
            return *term->preselection;
    }
    return std::nullopt;
}

// Finds a plain "key path equals constant" that each match must meet. For a == 5 AND b > 2 it
// gives a and 5, so objects found through it still have to pass the rest of the predicate. A
// constant on the left is not turned round.
std::optional<Predicate::Lookup> Predicate::equalityLookup() const
{
    const auto lookupOf = [](const Node& n) -> std::optional<Lookup> {
        if (n.kind != Node::Kind::Comparison || n.op != Op::Eq ||
            n.modifier != detail::Modifier::Direct || n.lhs.isConstant() || !n.rhs.isConstant() ||
            n.rhs.constantValue().isCollection())
            return std::nullopt;
        return Lookup{n.lhs.keyPath().toString(), n.rhs.constantValue(), n.caseInsensitive,
                      n.diacriticInsensitive};
    };
    if (!m_root)
        return std::nullopt;
    if (m_root->kind != Node::Kind::And)
        return lookupOf(*m_root);
    for (const auto& term : m_root->children) {
        if (auto lookup = lookupOf(*term))
            return lookup;
    }
    return std::nullopt;
}

// The new node shares the parts' roots instead of copying them. The kind is passed as the integer
// value of Node::Kind.
Predicate Predicate::combine(int kind, const QList<Predicate>& predicates)
{
    auto n = std::make_shared<Node>();
    n->kind = static_cast<Node::Kind>(kind);
    for (const Predicate& p : predicates) {
        // This holds for Not too: negating a predicate that failed to parse still matches nothing,
        // instead of everything.
        if (!p.isValid())
            return p; // an invalid part makes the whole invalid
        if (p.m_root) {
            n->children.push_back(p.m_root);
        } else {
            // A part without a root gets an explicit True node, so it counts in an Or and gives
            // Not the child it reads: the negation of an empty predicate is false.
            auto t = std::make_shared<Node>();
            t->kind = Node::Kind::True;
            n->children.push_back(std::move(t));
        }
    }
    return Predicate(n);
}

Predicate Predicate::andPredicate(const QList<Predicate>& predicates)
{
    return combine(static_cast<int>(Node::Kind::And), predicates);
}

Predicate Predicate::orPredicate(const QList<Predicate>& predicates)
{
    return combine(static_cast<int>(Node::Kind::Or), predicates);
}

Predicate Predicate::notPredicate(const Predicate& predicate)
{
    return combine(static_cast<int>(Node::Kind::Not), {predicate});
}

QString Predicate::toString() const
{
    if (!isValid())
        return {};
    return m_root ? detail::describe(*m_root) : QStringLiteral("TRUEPREDICATE");
}

bool Predicate::evaluate(const Reflectable& object) const
{
    if (!isValid())
        return false;
    return !m_root || evaluateNode(*m_root, object);
}

// Gives nullopt both for an invalid predicate and for one that cannot be put into SQL; isValid
// tells the two apart.
std::optional<Predicate::Sql>
Predicate::toSql(const ClassInfo& entity, const ClassRegistry& classes, const QString& alias) const
{
    if (!isValid())
        return std::nullopt;
    // A condition that holds for each row, so the caller can place it in a query like any other.
    if (!m_root)
        return Sql{QStringLiteral("1"), {}, {}};
    Sql sql;
    // Whatever was written into sql before the translation failed is dropped with it, so no
    // partial condition gets out.
    if (!detail::translate(*m_root, entity, classes, alias, sql))
        return std::nullopt;
    return sql;
}

} // namespace cv::model
