/*
 * Turns predicate text into a tree of nodes, and turns such a tree back into text. The lexer first
 * cuts the whole text into tokens; a recursive descent then reads them with one level per
 * precedence: OR binds loosest, then AND, then NOT, then a single comparison. Arguments are
 * consumed from left to right as format tokens are met, so their order must follow the text. Both
 * stages fail by throwing, and parsePredicate turns that into a message and a null result. A
 * comparison is finished by prepareComparison once its options and right side are known, because
 * the precomputed values depend on both.
 */
#include "model/core/PredicateNode.h"

#include <QStringList>

#include <algorithm>

namespace cv::model::detail
{
namespace
{

using Node = Predicate::Node;

// Caught only in parsePredicate, so the levels of the descent need no failure checks of their own.
// A half-built tree is released by its shared pointers while the exception unwinds.
struct ParseError {
    QString message;
};

// `text` holds decoded content rather than source: a String has lost its quotes and escapes, and a
// Format has lost its percent sign, so "%ld" is stored as "ld". `position` is the zero-based
// offset in the source, kept for error messages.
struct Token {
    enum class Type { End, Ident, String, Number, Punct, Operator, Format };
    Type type = Type::End;
    QString text;
    qsizetype position = 0;
};

// Accepting '@' here makes "@count" one identifier, so it can stand as a key path part like any
// other name. A hyphen is not accepted, so "a-b" does not lex as one name.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'$' || c == u'#';
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit();
}

// Reads the text through a view without copying it, so the text must outlive the lexer. The tokens
// own their strings and stay valid afterwards.
class Lexer
{
public:
    explicit Lexer(QStringView text)
        : m_text(text)
    {
    }

    // The list ends with exactly one End token and is therefore never empty; Parser::peek relies
    // on that.
    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            Token t = next();
            const bool end = t.type == Token::Type::End;
            tokens.push_back(std::move(t));
            if (end)
                return tokens;
        }
    }

private:
    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        // Set after the white space is skipped, so messages point at the token itself. At the end
        // of the text the token goes out with its default type, End.
        t.position = m_pos;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        if (c == u'"' || c == u'\'')
            return quoted(c);
        // A dot starts a number only when a digit follows: ".5" is a number, while the dot in
        // "a.b" becomes punctuation that joins key path parts.
        if (c.isDigit() || (c == u'.' && peekDigit(1)))
            return number();
        if (isIdentStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && isIdentPart(m_text[m_pos]))
                ++m_pos;
            // Words such as AND, nil or CONTAINS also leave here as identifiers. The parser
            // decides by position whether a word is a keyword.
            t.type = Token::Type::Ident;
            t.text = m_text.mid(start, m_pos - start).toString();
            return t;
        }
        if (c == u'%')
            return format();
        // The first match wins, so each two-character operator must stand before the one-character
        // operator it begins with. With "<" ahead of "<=", the text "a <= 3" would give "<" and
        // then a stray "=".
        static const char16_t* const operators[] = {u"==", u"!=", u"<>", u"<=", u"=<", u">=", u"=>",
                                                    u"&&", u"||", u"=",  u"<",  u">",  u"!"};
        for (QStringView op : operators) {
            if (m_text.mid(m_pos).startsWith(op)) {
                m_pos += op.size();
                t.type = Token::Type::Operator;
                t.text = op.toString();
                return t;
            }
        }
        // The minus sign is a token of its own; operand() joins it to the number that follows.
        if (QStringView(u"(){},[].-").contains(c)) {
            ++m_pos;
            t.type = Token::Type::Punct;
            t.text = QString(c);
            return t;
        }
        throw ParseError{QStringLiteral("Unexpected character '%1' at %2").arg(c).arg(m_pos)};
    }

    bool peekDigit(qsizetype ahead) const
    {
        return m_pos + ahead < m_text.size() && m_text[m_pos + ahead].isDigit();
    }

    // Reads up to the next unescaped quote of the same kind, so 'say "x"' needs no escapes.
    // Reaching the end of the text first is an error reported at the opening quote.
    Token quoted(QChar quote)
    {
        Token t;
        t.type = Token::Type::String;
        t.position = m_pos++;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            QChar c = m_text[m_pos++];
            // Only \n and \t have a special meaning; any other escaped character stands for
            // itself. A regular expression in a quoted text therefore needs doubled backslashes:
            // "\\d" reaches MATCHES as \d, while "\d" arrives as a plain d.
            if (c == u'\\' && m_pos < m_text.size()) {
                c = m_text[m_pos++];
                if (c == u'n')
                    c = u'\n';
                else if (c == u't')
                    c = u'\t';
            }
            t.text.append(c);
        }
        if (m_pos >= m_text.size())
            throw ParseError{QStringLiteral("Unterminated text starting at %1").arg(t.position)};
        ++m_pos;
        // A literal without characters has appended nothing and left the string null; this makes
        // it empty but not null.
        if (t.text.isNull())
            t.text = QLatin1String("");
        return t;
    }

    // Takes any run of digits and dots, so "1.2.3" becomes one token here and is rejected later by
    // numberValue. Signs and exponents are not part of a number token.
    Token number()
    {
        Token t;
        t.type = Token::Type::Number;
        t.position = m_pos;
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        t.text = m_text.mid(start, m_pos - start).toString();
        return t;
    }

    Token format()
    {
        Token t;
        t.type = Token::Type::Format;
        t.position = m_pos++;
        const qsizetype start = m_pos;
        // Length modifiers (l, ll, h, q) then the conversion character.
        while (m_pos < m_text.size() && QStringView(u"lhq").contains(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            throw ParseError{QStringLiteral("Incomplete format at %1").arg(t.position)};
        // Whatever character follows the length modifiers is accepted as the conversion;
        // formatOperand rejects those it does not know.
        ++m_pos;
        t.text = m_text.mid(start, m_pos - start).toString();
        return t;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Keywords match in any letter case, but only as identifiers: the quoted text "and" is a String
// token and never acts as a keyword.
bool keyword(const Token& t, QStringView word)
{
    return t.type == Token::Type::Ident && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

// Recursive descent over the token list, used for one parse and then discarded. The argument list
// is held by reference and must outlive the parser. Lexing happens in the constructor, so
// constructing a Parser can already throw ParseError.
class Parser
{
public:
    Parser(QStringView text, const ValueList& arguments)
        : m_tokens(Lexer(text).run())
        , m_arguments(arguments)
    {
    }

    // The tree must be built first, since only then is it known how many tokens and arguments were
    // used. Leftover tokens, as in "a == 1 b", and surplus arguments are both errors, so a
    // mismatch between format and arguments does not pass unnoticed.
    std::shared_ptr<const Node> run()
    {
        auto root = orExpression();
        if (peek().type != Token::Type::End)
            fail(QStringLiteral("Unexpected '%1'").arg(peek().text));
        if (m_argument != m_arguments.size())
            fail(QStringLiteral("%1 arguments given, %2 used")
                     .arg(m_arguments.size())
                     .arg(m_argument));
        return root;
    }

private:
    // Clamped to the last token, so looking past the end yields End again instead of reading out
    // of range.
    const Token& peek(size_t ahead = 0) const
    {
        return m_tokens[std::min(m_index + ahead, m_tokens.size() - 1)];
    }
    // Returns a copy and advances even at the end of the text, which is harmless because the index
    // is clamped on reading.
    Token take() { return m_tokens[std::min(m_index++, m_tokens.size() - 1)]; }
    bool takePunct(QStringView p)
    {
        if (peek().type == Token::Type::Punct && peek().text == p) {
            ++m_index;
            return true;
        }
        return false;
    }
    // Reports the position of the current token, not of the one last taken. Callers that have
    // already taken the offending token step back first where the message should point at it.
    [[noreturn]] void fail(const QString& message) const
    {
        throw ParseError{QStringLiteral("%1 (at %2)").arg(message).arg(peek().position)};
    }

    Value nextArgument()
    {
        if (m_argument >= m_arguments.size())
            fail(QStringLiteral("Too few arguments"));
        return m_arguments[m_argument++];
    }

    // Parses a chain of one connective. `part` reads an operand of the next tighter level, which
    // is what gives AND precedence over OR. Without a connective the first operand is returned
    // unchanged, so a lone comparison gets no group around it.
    std::shared_ptr<Node> combine(Node::Kind kind, std::shared_ptr<Node> first,
                                  std::shared_ptr<Node> (Parser::*part)(), QStringView word,
                                  QStringView symbol)
    {
        std::shared_ptr<Node> result = std::move(first);
        while (keyword(peek(), word) ||
               (peek().type == Token::Type::Operator && peek().text == symbol)) {
            ++m_index;
            // A group is made only for the first connective; later operands join it. "a OR b OR c"
            // gives Or[a, b] and then Or[a, b, c], not a nested pair. A first operand that is
            // already a group of this kind is extended in place, which is possible because the
            // nodes are not shared yet.
            if (result->kind != kind) {
                auto group = std::make_shared<Node>();
                group->kind = kind;
                group->children.push_back(std::move(result));
                result = std::move(group);
            }
            result->children.push_back((this->*part)());
        }
        return result;
    }

    std::shared_ptr<Node> orExpression()
    {
        return combine(Node::Kind::Or, andExpression(), &Parser::andExpression, u"OR", u"||");
    }
    std::shared_ptr<Node> andExpression()
    {
        return combine(Node::Kind::And, notExpression(), &Parser::notExpression, u"AND", u"&&");
    }
    std::shared_ptr<Node> notExpression()
    {
        // Every NOT and every parenthesis passes here; a text nested deeper than any real
        // predicate would otherwise run the parser (and the evaluator) out of stack.
        constexpr int maximumDepth = 256;
        // The counter measures nesting, not length, because it goes down again after each operand:
        // "a AND b AND c" stays at depth 1. It is not restored when something throws, as the
        // parser is then discarded.
        if (++m_depth > maximumDepth)
            fail(QStringLiteral("Nested too deeply"));
        auto n = notOperand();
        --m_depth;
        return n;
    }
    std::shared_ptr<Node> notOperand()
    {
        if (keyword(peek(), u"NOT") ||
            (peek().type == Token::Type::Operator && peek().text == u"!")) {
            ++m_index;
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Not;
            // Recurses into NOT rather than AND, so "NOT a == 1 AND b == 2" negates only the first
            // comparison, and repeated NOTs are accepted.
            n->children.push_back(notExpression());
            return n;
        }
        return primary();
    }
    std::shared_ptr<Node> primary()
    {
        if (takePunct(u"(")) {
            auto inner = orExpression();
            if (!takePunct(u")"))
                fail(QStringLiteral("Missing ')'"));
            // Regrouping "(a OR b) OR c" into one OR is harmless: AND and OR are associative.
            return inner;
        }
        if (keyword(peek(), u"TRUEPREDICATE") || keyword(peek(), u"FALSEPREDICATE")) {
            auto n = std::make_shared<Node>();
            n->kind = keyword(take(), u"TRUEPREDICATE") ? Node::Kind::True : Node::Kind::False;
            return n;
        }
        return comparison();
    }

    // Reads the optional modifier, left side, operator, options and right side in that order. SOME
    // is stored as Any, so the two behave alike and print alike.
    std::shared_ptr<Node> comparison()
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Comparison;
        if (keyword(peek(), u"ANY") || keyword(peek(), u"SOME"))
            n->modifier = Modifier::Any, ++m_index;
        else if (keyword(peek(), u"ALL"))
            n->modifier = Modifier::All, ++m_index;
        else if (keyword(peek(), u"NONE"))
            n->modifier = Modifier::None, ++m_index;
        n->lhs = operand();
        // A modifier needs several values to range over. "ANY {1, 2} == 1" is accepted, "ANY 1 ==
        // 1" is not; a key path passes here because its values are known only for a given object.
        if (n->modifier != Modifier::Direct && n->lhs.isConstant() &&
            !n->lhs.constantValue().isCollection())
            fail(QStringLiteral("ANY, ALL and NONE need a key path or a collection"));
        n->op = comparisonOperator();
        options(*n);
        n->rhs = operand();
        // Must come after the options and the right side are stored, since the folded text and the
        // compiled pattern are derived from them.
        prepareComparison(*n);
        return n;
    }

    // Maps the spellings of an operator to one value: "=" and "==" give Eq, "=<" and "<=" give Le.
    // The word operators are identifiers to the lexer and are looked up separately.
    Op comparisonOperator()
    {
        const Token t = take();
        if (t.type == Token::Type::Operator) {
            const QString& o = t.text;
            if (o == u"==" || o == u"=")
                return Op::Eq;
            if (o == u"!=" || o == u"<>")
                return Op::Ne;
            if (o == u"<")
                return Op::Lt;
            if (o == u"<=" || o == u"=<")
                return Op::Le;
            if (o == u">")
                return Op::Gt;
            if (o == u">=" || o == u"=>")
                return Op::Ge;
        }
        static const std::pair<const char16_t*, Op> words[] = {
            {u"CONTAINS", Op::Contains}, {u"BEGINSWITH", Op::BeginsWith},
            {u"ENDSWITH", Op::EndsWith}, {u"LIKE", Op::Like},
            {u"MATCHES", Op::Matches},   {u"IN", Op::In},
            {u"BETWEEN", Op::Between}};
        for (const auto& [word, op] : words)
            if (keyword(t, word))
                return op;
        // Steps back so that the error position is that of the unexpected token.
        --m_index;
        fail(QStringLiteral("Expected an operator, found '%1'").arg(t.text));
    }

    // Options follow the operator, as in "==[cd]". The letters arrive as one identifier and may
    // come in any order, in either case and repeated. Without an opening bracket both flags stay
    // false.
    void options(Node& n)
    {
        if (!takePunct(u"["))
            return;
        const Token t = take();
        if (t.type != Token::Type::Ident)
            fail(QStringLiteral("Expected comparison options"));
        for (QChar c : t.text) {
            if (c == u'c' || c == u'C')
                n.caseInsensitive = true;
            else if (c == u'd' || c == u'D')
                n.diacriticInsensitive = true;
            else if (c != u'n' && c != u'N') // [n]: normalized, no effect here
                fail(QStringLiteral("Unknown comparison option '%1'").arg(c));
        }
        if (!takePunct(u"]"))
            fail(QStringLiteral("Missing ']'"));
    }

    // Reads one side of a comparison or one member of a list. Everything except an identifier and
    // %K yields a constant.
    Expr operand()
    {
        const Token t = peek();
        switch (t.type) {
        case Token::Type::String:
            ++m_index;
            return Expr::constant(Value(t.text));
        case Token::Type::Number:
            ++m_index;
            return Expr::constant(numberValue(t.text, false));
        case Token::Type::Format:
            return formatOperand();
        case Token::Type::Punct:
            if (t.text == u"-" && peek(1).type == Token::Type::Number) {
                ++m_index;
                return Expr::constant(numberValue(take().text, true));
            }
            if (t.text == u"{")
                return listOperand();
            break;
        case Token::Type::Ident:
            return identifierOperand();
        default:
            break;
        }
        fail(QStringLiteral("Expected a value or key path, found '%1'").arg(t.text));
    }

    // Text without a dot becomes an integer if it fits 64 bits, otherwise a double:
    // 9223372036854775807 stays an integer, 9223372036854775808 does not. The sign is applied
    // last; the parsed integer is never negative, so negating it cannot overflow.
    Value numberValue(const QString& text, bool negative)
    {
        bool ok = false;
        if (!text.contains(u'.')) {
            const qint64 i = text.toLongLong(&ok);
            if (ok)
                return Value(negative ? -i : i);
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Bad number '%1'").arg(text));
        return Value(negative ? -d : d);
    }

    // Members may be any constant, including arguments and further lists, but not key paths,
    // because the list is stored as one finished value. "{}" gives an empty list; a comma must be
    // followed by another member, so "{1,}" fails.
    Expr listOperand()
    {
        ++m_index; // '{'
        ValueList values;
        if (!takePunct(u"}")) {
            do {
                Expr e = operand();
                if (!e.isConstant())
                    fail(QStringLiteral("A list holds constants only"));
                values.append(e.constantValue());
            } while (takePunct(u","));
            if (!takePunct(u"}"))
                fail(QStringLiteral("Missing '}'"));
        }
        return Expr::constant(Value(values));
    }

    // Each format uses up one argument. %K turns its argument into a key path and %@ keeps the
    // argument as it is, so a whole list can be passed for IN. The numeric formats convert the
    // argument first.
    Expr formatOperand()
    {
        const Token t = take();
        const QString& conversion = t.text;
        if (conversion == u"K")
            return Expr::path(KeyPath(keyPathFrom(nextArgument().toString())));
        const Value arg = nextArgument();
        if (conversion == u"@")
            return Expr::constant(arg);
        // Only the last character counts for numbers, so "d", "ld" and "lld" are treated alike.
        const QChar last = conversion.back();
        if (QStringView(u"diuxX").contains(last) || conversion.endsWith(u'c'))
            return Expr::constant(Value(arg.toInt()));
        if (QStringView(u"feEgG").contains(last))
            return Expr::constant(Value(arg.toDouble()));
        fail(QStringLiteral("Unsupported format '%%1'").arg(conversion));
    }

    // The rest of a key path after its first part: ".Key" or ".%K" pieces.
    QString keyPathFrom(QString path)
    {
        // The dot is consumed only if a name or %K follows; otherwise it stays and the caller
        // fails on it. Parts after a dot are not checked against keywords, so "a.in" is a valid
        // path. For "%K.name" with the argument "x" the result is "x.name".
        while (peek().type == Token::Type::Punct && peek().text == u"." &&
               (peek(1).type == Token::Type::Ident ||
                (peek(1).type == Token::Type::Format && peek(1).text == u"K"))) {
            ++m_index;
            const Token part = take();
            path += u'.';
            path += part.type == Token::Type::Ident ? part.text : nextArgument().toString();
        }
        if (path.isEmpty())
            fail(QStringLiteral("Empty key path"));
        return path;
    }

    // The literals are tested before key paths, so a key called "yes" or "nil" cannot start a
    // written path. Passing the name through %K avoids the test.
    Expr identifierOperand()
    {
        const Token t = take();
        if (keyword(t, u"nil") || keyword(t, u"NULL"))
            return Expr::constant(Value());
        if (keyword(t, u"YES") || keyword(t, u"TRUE"))
            return Expr::constant(Value(true));
        if (keyword(t, u"NO") || keyword(t, u"FALSE"))
            return Expr::constant(Value(false));
        // Rejecting these words gives a clear error when an operand was left out: without the
        // check, "a == AND b == 1" would take AND as a key path.
        static const char16_t* const reserved[] = {
            u"AND",  u"OR",      u"NOT",     u"IN",  u"CONTAINS", u"BEGINSWITH", u"ENDSWITH",
            u"LIKE", u"MATCHES", u"BETWEEN", u"ANY", u"ALL",      u"NONE",       u"SOME"};
        if (std::any_of(std::begin(reserved), std::end(reserved),
                        [&](const char16_t* word) { return keyword(t, word); })) {
            --m_index;
            fail(QStringLiteral("Expected a key path, found '%1'").arg(t.text));
        }
        return Expr::path(KeyPath(keyPathFrom(t.text)));
    }

    std::vector<Token> m_tokens;
    size_t m_index = 0;
    const ValueList& m_arguments;
    qsizetype m_argument = 0;
    int m_depth = 0;
};

// Gives one spelling per operator, so predicates written with "=" and "==" produce the same text.
QString opText(Op op)
{
    switch (op) {
    case Op::Eq:
        return QStringLiteral("==");
    case Op::Ne:
        return QStringLiteral("!=");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Ge:
        return QStringLiteral(">=");
    case Op::Contains:
        return QStringLiteral("CONTAINS");
    case Op::BeginsWith:
        return QStringLiteral("BEGINSWITH");
    case Op::EndsWith:
        return QStringLiteral("ENDSWITH");
    case Op::Like:
        return QStringLiteral("LIKE");
    case Op::Matches:
        return QStringLiteral("MATCHES");
    case Op::In:
        return QStringLiteral("IN");
    case Op::Between:
        return QStringLiteral("BETWEEN");
    }
    return {};
}

// Writes a constant in the syntax operand() reads, with lists member by member and recursively. An
// object has no written form, so its placeholder cannot be parsed back.
QString constantText(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Nil:
        return QStringLiteral("nil");
    case Value::Type::Bool:
        return v.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case Value::Type::String: {
        QString escaped = v.stringRef();
        // Backslashes must be doubled first; the other way round, the backslash added before a
        // quote would be doubled as well. The text a"b comes out as "a\"b", which the lexer
        // decodes to a"b again.
        escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        return u'"' + escaped + u'"';
    }
    case Value::Type::Objects:
    case Value::Type::Values: {
        QStringList parts;
        for (const Value& member : v.toValueList())
            parts.append(constantText(member));
        return u'{' + parts.join(QLatin1String(", ")) + u'}';
    }
    case Value::Type::Object:
        return QStringLiteral("<object>");
    default:
        return v.toString();
    }
}

QString exprText(const Expr& e)
{
    return e.isConstant() ? constantText(e.constantValue()) : e.keyPath().toString();
}

} // namespace

// Does the work that depends only on the constant once, so that evaluating many objects need not
// repeat it. The flags, the operator and the right side must be set before the call.
void prepareComparison(Node& n)
{
    n.fold = TextFold(n.caseInsensitive, n.diacriticInsensitive);
    n.diacriticFold = TextFold(false, n.diacriticInsensitive);
    // A key path on the right has a different value for each object, so nothing more can be
    // precomputed; the folded constant stays empty and the pattern unset.
    if (!n.rhs.isConstant())
        return;
    const Value& c = n.rhs.constantValue();
    if (c.isString())
        n.foldedConstant = n.fold.fold(c.stringRef());
    if ((n.op == Op::Like || n.op == Op::Matches) && c.isString())
        n.regex = compilePattern(n, c.stringRef());
}

// Reads diacriticFold, the operator and the case flag from the node, so the folds must be filled
// in first. Called with "a*b?" for LIKE, it builds "a.*b." and anchors it.
QRegularExpression compilePattern(const Node& n, const QString& pattern)
{
    // Only diacritics are folded in the pattern; letter case is left to the regular expression
    // option. Folding case in the text would change escapes, turning \D (no digit) into \d
    // (digit).
    QString source = n.diacriticFold.fold(pattern);
    if (n.op == Op::Like) {
        // LIKE: * any run, ? one character, everything else literal.
        QString regex;
        for (QChar c : source) {
            if (c == u'*')
                regex += QLatin1String(".*");
            else if (c == u'?')
                regex += u'.';
            else
                regex += QRegularExpression::escape(QString(c));
        }
        source = regex;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (n.caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // Both match the whole text, as the predicate language defines them.
    return QRegularExpression(QRegularExpression::anchoredPattern(source), options);
}

// Returns null on a parse failure and stores the message if `error` is given; on success `error`
// is left untouched. The parser is created inside the try block because lexing errors are thrown
// from its constructor.
std::shared_ptr<const Node> parsePredicate(QStringView format, const ValueList& arguments,
                                           QString* error)
{
    try {
        return Parser(format, arguments).run();
    } catch (const ParseError& e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
}

// Builds the canonical text recursively from the tree, not from the original wording, so spacing,
// keyword case and redundant parentheses are lost.
QString describe(const Node& n)
{
    switch (n.kind) {
    case Node::Kind::True:
        return QStringLiteral("TRUEPREDICATE");
    case Node::Kind::False:
        return QStringLiteral("FALSEPREDICATE");
    case Node::Kind::Not:
        return QStringLiteral("NOT ") + describe(*n.children.front());
    case Node::Kind::And:
    case Node::Kind::Or: {
        QStringList parts;
        for (const auto& c : n.children) {
            // A nested AND or OR gets parentheses because the tree's grouping would otherwise be
            // lost: And[a, Or[b, c]] is written "a AND (b OR c)", while "a AND b OR c" would parse
            // as Or[And[a, b], c].
            const bool group = c->kind == Node::Kind::And || c->kind == Node::Kind::Or;
            parts.append(group ? u'(' + describe(*c) + u')' : describe(*c));
        }
        return parts.join(n.kind == Node::Kind::And ? QLatin1String(" AND ")
                                                    : QLatin1String(" OR "));
    }
    case Node::Kind::Test:
        return n.testDescription;
    case Node::Kind::Comparison:
        break;
    }
    QString text;
    if (n.modifier == Modifier::Any)
        text += QLatin1String("ANY ");
    else if (n.modifier == Modifier::All)
        text += QLatin1String("ALL ");
    else if (n.modifier == Modifier::None)
        text += QLatin1String("NONE ");
    text += exprText(n.lhs) + u' ' + opText(n.op);
    // The options are printed in a fixed order, so "[dc]" and "[cd]" give the same text. The
    // option n sets no flag and does not appear.
    if (n.caseInsensitive || n.diacriticInsensitive) {
        text += u'[';
        if (n.caseInsensitive)
            text += u'c';
        if (n.diacriticInsensitive)
            text += u'd';
        text += u']';
    }
    return text + u' ' + exprText(n.rhs);
}

} // namespace cv::model::detail
