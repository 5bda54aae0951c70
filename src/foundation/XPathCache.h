#pragma once

#include <QHash> // std::hash<QString>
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
};

} // namespace cv
