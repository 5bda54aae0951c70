#pragma once

#include <QByteArray>
#include <QHash> // std::hash<QString>
#include <QList>
#include <QString>

#include <libxml/xpath.h>

#include <memory>
#include <unordered_map>

namespace cv
{

struct XPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectDeleter>;

// Compiled XPath expressions of one thread, and the context they are evaluated in. Readers apply
// the same hundred-odd row expressions to every reply and every imported item, so each is
// compiled once. Per thread rather than shared: libxml2 writes into a compiled expression while
// evaluating it (it caches function lookups), so two threads must never evaluate the same one.
class XPathCache
{
public:
    static XPathCache& forThisThread();

    // The result of expression evaluated with node as context node; null when the expression
    // does not compile or the evaluation fails.
    XPathObjectPtr evaluate(const QString& expression, xmlNode* node);
    // The steps of a path of plain child names ("a/b/c", ASCII names without a prefix), which is
    // what most callers ask and is walked without the XPath engine; empty for anything else.
    // Worked out once per path: item loaders ask the same few dozen paths of every item.
    const QList<QByteArray>& childNameSteps(const QString& path);

    XPathCache(const XPathCache&) = delete;
    XPathCache& operator=(const XPathCache&) = delete;

private:
    XPathCache();

    struct ContextDeleter {
        void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
    };
    struct CompiledDeleter {
        void operator()(xmlXPathCompExpr* compiled) const { xmlXPathFreeCompExpr(compiled); }
    };
    using CompiledPtr = std::unique_ptr<xmlXPathCompExpr, CompiledDeleter>;

    xmlXPathCompExpr* compiled(const QString& expression);

    std::unique_ptr<xmlXPathContext, ContextDeleter> m_context;
    // A failed compilation is kept as null, so a bad expression is not compiled again per item.
    std::unordered_map<QString, CompiledPtr> m_compiled;
    std::unordered_map<QString, QList<QByteArray>> m_steps;
};

} // namespace cv
