#include "foundation/XPathCache.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

namespace cv
{

namespace
{

// Far more than the parsing table holds; a caller that builds expressions from data cannot make
// the cache grow without end.
constexpr std::size_t kMaxCompiled = 512;

// An expression that fails counts as selecting nothing, which is what callers rely on; libxml2
// would otherwise print the error on stderr.
void ignoreError(void*, xmlErrorPtr)
{
}
void ignoreGenericError(void*, const char*, ...)
{
}

// Some evaluation errors (an unknown function) bypass the context's handler and go to the
// thread's generic one, so that is silenced for the duration of a call and then restored.
class QuietGenericErrors
{
public:
    QuietGenericErrors()
        : m_handler(xmlGenericError)
        , m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, &ignoreGenericError);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

} // namespace

XPathCache& XPathCache::forThisThread()
{
    thread_local XPathCache cache;
    return cache;
}

XPathCache::XPathCache()
    : m_context(xmlXPathNewContext(nullptr))
{
    if (m_context)
        m_context->error = &ignoreError;
}

xmlXPathCompExpr* XPathCache::compiled(const QString& expression)
{
    const auto found = m_compiled.find(expression);
    if (found != m_compiled.end())
        return found->second.get();

    if (m_compiled.size() >= kMaxCompiled)
        m_compiled.clear();
    // Compiled without a document, so the expression holds no names from one document's
    // dictionary and serves every document.
    m_context->doc = nullptr;
    m_context->node = nullptr;
    const QByteArray text = expression.toUtf8();
    const QuietGenericErrors quiet;
    CompiledPtr compiled(
        xmlXPathCtxtCompile(m_context.get(), reinterpret_cast<const xmlChar*>(text.constData())));
    return m_compiled.insert_or_assign(expression, std::move(compiled)).first->second.get();
}

XPathObjectPtr XPathCache::evaluate(const QString& expression, xmlNode* node)
{
    if (!m_context || node == nullptr)
        return nullptr;
    xmlXPathCompExpr* expr = compiled(expression);
    if (expr == nullptr)
        return nullptr;

    const QuietGenericErrors quiet;
    m_context->doc = node->doc;
    m_context->node = node;
    m_context->contextSize = 1;
    m_context->proximityPosition = 1;
    XPathObjectPtr result(xmlXPathCompiledEval(expr, m_context.get()));
    // Nothing of the document is kept past the call; it may be gone by the next one.
    m_context->doc = nullptr;
    m_context->node = nullptr;
    return result;
}

} // namespace cv
