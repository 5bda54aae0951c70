#include "folders/DetailsRenderer.h"

#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace cv
{

namespace
{

// Stylesheets and the documents they read are small; a larger file is not a template's.
constexpr qint64 kMaxStylesheetBytes = 8 * 1024 * 1024;

// Options a stylesheet may never ask for: entity substitution, DTD loading and validation,
// XInclude and unbounded documents.
constexpr int kUnsafeParseOptions = XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR |
                                    XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE | XML_PARSE_HUGE;

xsltDocLoaderFunc s_libxsltLoader = nullptr;
xsltSecurityPrefsPtr s_securityPrefs = nullptr;

// Messages of libxml2 and libxslt while one render runs on this thread.
thread_local QString* t_messages = nullptr;

void collectMessage(void*, const char* format, ...)
{
    if (t_messages == nullptr)
        return;
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    t_messages->append(QString::fromUtf8(buffer));
}

// The local file a stylesheet or document address names; empty for any other scheme.
QString localFileOf(const QString& address)
{
    if (address.startsWith(u"file:", Qt::CaseInsensitive)) {
        const QUrl url(address);
        const QString host = url.host();
        if (url.isLocalFile() && (host.isEmpty() || host == u"localhost"))
            return url.toLocalFile();
        return {};
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (QDir::isAbsolutePath(address) && !scheme.match(address).hasMatch())
        return address;
    return {};
}

// Every stylesheet, included stylesheet and document() read comes through here: local regular
// files only, parsed without entities or DTDs. The security preferences have already refused
// network addresses; this refuses them again for the stylesheet itself, which they do not cover.
xmlDocPtr loadLocalDocument(const xmlChar* uri, xmlDictPtr dict, int options, void* context,
                            xsltLoadType type)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(uri));
    const QString path = localFileOf(address);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kMaxStylesheetBytes) {
        collectMessage(nullptr, "Refused to load %s\n", reinterpret_cast<const char*>(uri));
        return nullptr;
    }
    const QByteArray localPath = QFile::encodeName(path);
    const int safeOptions = (options & ~kUnsafeParseOptions) | XML_PARSE_NONET;
    xmlDocPtr document = s_libxsltLoader(reinterpret_cast<const xmlChar*>(localPath.constData()),
                                         dict, safeOptions, context, type);
    if (document != nullptr) {
        // Keep the address form, so that relative includes resolve as addresses.
        xmlFree(const_cast<xmlChar*>(document->URL));
        document->URL = xmlStrdup(uri);
    }
    return document;
}

void prepareXslt()
{
    static const bool prepared = [] {
        xmlInitParser();
        exsltRegisterAll();
        s_libxsltLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(&loadLocalDocument);
        s_securityPrefs = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(s_securityPrefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(s_securityPrefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(s_securityPrefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(s_securityPrefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        // Also for what stylesheets load while they are compiled (includes and imports).
        xsltSetDefaultSecurityPrefs(s_securityPrefs);
        return true;
    }();
    Q_UNUSED(prepared);
}

// Collects the libraries' messages for the duration of one render instead of printing them.
class MessageScope
{
public:
    explicit MessageScope(QString& messages)
    {
        t_messages = &messages;
        xmlSetGenericErrorFunc(nullptr, &collectMessage);
        xsltSetGenericErrorFunc(nullptr, &collectMessage);
    }
    ~MessageScope()
    {
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        t_messages = nullptr;
    }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
};

struct StylesheetDeleter {
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};
struct TransformContextDeleter {
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct DocDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XmlCharDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

RenderResult failure(const QString& reason, const QString& messages)
{
    RenderResult result;
    const QString details = messages.trimmed();
    result.error = details.isEmpty() ? reason : reason + QStringLiteral(": ") + details;
    return result;
}

// The value of one pseudo-attribute of an xml-stylesheet instruction.
QString pseudoAttribute(const QString& content, const QString& name)
{
    const QRegularExpression expression(
        QStringLiteral("(?:^|\\s)%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')")
            .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = expression.match(content);
    if (!match.hasMatch())
        return {};
    return match.captured(1).isNull() ? match.captured(2) : match.captured(1);
}

} // namespace

QString DetailsRenderer::stylesheetPath(const XmlDocument& page)
{
    for (xmlNode* node = page.libxmlTree()->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            break;
        if (node->type != XML_PI_NODE || !xmlStrEqual(node->name, BAD_CAST "xml-stylesheet"))
            continue;
        const QString content = QString::fromUtf8(reinterpret_cast<const char*>(node->content));
        const QString type = pseudoAttribute(content, QStringLiteral("type"));
        if (!type.isEmpty() && type != u"text/xsl" && type != u"text/xml" &&
            type != u"application/xslt+xml" && type != u"application/xml")
            continue;
        // The page writer puts the path after "file://" as it is, spaces and all.
        const QString href = pseudoAttribute(content, QStringLiteral("href"));
        if (!href.startsWith(u"file://"))
            return {};
        const QString path = href.mid(int(qstrlen("file://")));
        return QDir::isAbsolutePath(path) ? path : QString();
    }
    return {};
}

RenderResult DetailsRenderer::render(QByteArrayView pageXml) const
{
    XmlParseResult parsed = XmlDocument::parse(pageXml);
    if (!parsed.ok())
        return failure(QStringLiteral("The page is not well-formed XML"), parsed.error.message);
    const QString xslPath = stylesheetPath(*parsed.document);
    if (xslPath.isEmpty())
        return failure(QStringLiteral("The page names no local stylesheet"), {});
    return transform(xslPath, *parsed.document);
}

RenderResult DetailsRenderer::renderWithStylesheet(const QString& xslPath, QByteArrayView xml) const
{
    XmlParseResult parsed = XmlDocument::parse(xml);
    if (!parsed.ok())
        return failure(QStringLiteral("The XML is not well-formed"), parsed.error.message);
    return transform(xslPath, *parsed.document);
}

RenderResult DetailsRenderer::transform(const QString& xslPath, const XmlDocument& document) const
{
    prepareXslt();
    QString messages;
    const MessageScope scope(messages);

    // Spaces, "#" and "%" in a folder name would otherwise break the address.
    const QByteArray address = QUrl::fromLocalFile(xslPath).toEncoded();
    const std::unique_ptr<xsltStylesheet, StylesheetDeleter> style(
        xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(address.constData())));
    if (!style)
        return failure(QStringLiteral("The stylesheet %1 cannot be used").arg(xslPath), messages);

    const std::unique_ptr<xsltTransformContext, TransformContextDeleter> context(
        xsltNewTransformContext(style.get(), document.libxmlTree()));
    if (!context || xsltSetCtxtSecurityPrefs(s_securityPrefs, context.get()) != 0)
        return failure(QStringLiteral("The stylesheet cannot be applied"), messages);

    const std::unique_ptr<xmlDoc, DocDeleter> output(xsltApplyStylesheetUser(
        style.get(), document.libxmlTree(), nullptr, nullptr, nullptr, context.get()));
    // A refused write or read stops the transformation, and what it made so far is not the page.
    if (!output || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED)
        return failure(QStringLiteral("The stylesheet failed"), messages);

    xmlChar* text = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&text, &length, output.get(), style.get()) != 0)
        return failure(QStringLiteral("The result cannot be written"), messages);
    const std::unique_ptr<xmlChar, XmlCharDeleter> owned(text);
    RenderResult result;
    result.html = QByteArray(reinterpret_cast<const char*>(text), length);
    return result;
}

} // namespace cv
