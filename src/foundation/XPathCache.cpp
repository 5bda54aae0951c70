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

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

QList<QByteArray> parseChildNameSteps(const QString& path)
{
    QList<QByteArray> steps;
    for (const QStringView step : QStringView(path).split(u'/')) {
        if (step.isEmpty() || !isNameStart(step.front().unicode()))
            return {};
        for (const QChar c : step) {
            if (!isNameChar(c.unicode()))
                return {};
        }
        steps.push_back(step.toLatin1());
    }
    return steps;
}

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

const QList<QByteArray>& XPathCache::childNameSteps(const QString& path)
{
    const auto found = m_steps.find(path);
    if (found != m_steps.end())
        return found->second;
    if (m_steps.size() >= kMaxCompiled)
        m_steps.clear();
    return m_steps.emplace(path, parseChildNameSteps(path)).first->second;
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
