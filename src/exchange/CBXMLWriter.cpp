/*
 * Streams XML or plain text to a file through one chain: the element methods build a QString,
 * writeString() turns it into UTF-8 and writeBytes() passes it to the QFile and counts it. The
 * first failure is kept and reported by close(), so callers need not check after each write.
 * Element names wait on a stack while the indent moves with them, and the one-line flag shared by
 * insert(), start and end decides where tabs and line feeds go.
 */
#include "exchange/CBXMLWriter.h"

#include "foundation/EscapedStrings.h"

#include <QDebug>
#include <QDir>

namespace cv::exchange
{

namespace
{

// Expands "~" alone or a leading "~/"; mid(1) keeps the slash, so with the home folder /home/u,
// "~/a.xml" gives /home/u/a.xml. "~name/a.xml" comes back unchanged.
QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

// Looks at each input character once, so the ampersand of an entity just written is not escaped
// again: R&D gives R&amp;D. Apostrophes pass unchanged, so the result belongs between double
// quotes, as startXMLElement() writes it.
QString escapedXMLAttribute(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

CBXMLWriter::CBXMLWriter(const QString& path)
    : m_fileURL(expandTilde(path))
{
    open();
}

CBXMLWriter::CBXMLWriter(const QString& path, bool declaration)
    : m_fileURL(expandTilde(path))
    , m_declaration(declaration)
{
    open();
}

CBXMLWriter::~CBXMLWriter()
{
    close();
}

void CBXMLWriter::open()
{
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(m_fileURL);
    m_fileLength = 0;
    m_oneLiner = false;
    // Remove and create anew rather than truncate: a symbolic link at the path is replaced, never
    // followed to a file elsewhere.
    QFile::remove(m_fileURL);
    // NewOnly makes the open fail if something still stands at the path, for instance because the
    // removal failed. The file then stays closed, which is what makes writeBytes() drop later
    // text.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        noteError();
        return;
    }
    // Going through writeBytes() counts the declaration too: fileLength() is 39 before the first
    // element.
    if (m_declaration)
        writeBytes(QByteArray(kDeclaration));
}

void CBXMLWriter::setFileURL(const QString& path)
{
    const QString expanded = expandTilde(path);
    // Compared after expansion, so "~/a.xml" and its full path count as the same file. Once
    // closed, the same path is opened anew and its file replaced.
    if (expanded == m_fileURL && m_file.isOpen())
        return;
    close();
    // The old file's outcome is forgotten here; a caller that needs it has to call close() before
    // changing the path.
    m_failed = false;
    m_error.clear();
    m_fileURL = expanded;
    qDebug().noquote() << QStringLiteral("%1 [%2]: File set to %3")
                              .arg(QLatin1String("CBXMLWriter.cpp"))
                              .arg(__LINE__)
                              .arg(m_fileURL);
    open();
}

void CBXMLWriter::noteError()
{
    // Keeps the first reason, since later errors may only follow from it.
    if (!m_failed) {
        m_failed = true;
        m_error = m_file.errorString();
    }
}

void CBXMLWriter::writeBytes(const QByteArray& bytes)
{
    if (!m_file.isOpen() || bytes.isEmpty())
        return;
    // A partial write counts as a failure, and none of its bytes are added to the length.
    if (m_file.write(bytes) != bytes.size()) {
        noteError();
        return;
    }
    m_fileLength += static_cast<quint64>(bytes.size());
}

void CBXMLWriter::writeString(const QString& text)
{
    writeBytes(text.toUtf8());
}

// Goes by m_tabCount rather than the stack size, as setTabCount() can move the indent on its own.
void CBXMLWriter::writeIndent()
{
    if (m_tabCount > 0)
        writeBytes(QByteArray(m_tabCount, '\t'));
}

// Only attribute values are escaped; the element name and the attribute keys must already be valid
// XML names.
void CBXMLWriter::startXMLElement(const QString& name, const XMLExport::XMLAttributes& attributes)
{
    QString tag;
    tag += QLatin1Char('<') + name;
    for (const auto& [key, value] : attributes)
        tag += QLatin1Char(' ') + key + QLatin1String("=\"") + escapedXMLAttribute(value) +
               QLatin1Char('"');
    // In one-line mode no line feed follows, because it would become part of the content.
    tag += m_oneLiner ? QStringLiteral(">") : QStringLiteral(">\n");
    writeIndent();
    writeString(tag);
    m_elementStack.append(name);
    ++m_tabCount;
}

void CBXMLWriter::endXMLElement()
{
    if (m_elementStack.isEmpty()) {
        qWarning("CBXMLWriter: endXMLElement without an open element");
        return;
    }
    const QString name = m_elementStack.takeLast();
    // Lowered before the indent is written, so that the end tag lines up with its start tag.
    --m_tabCount;
    // On a one-line element the tabs would land behind the content and change it.
    if (!m_oneLiner)
        writeIndent();
    writeString(QLatin1String("</") + name + QLatin1String(">\n"));
    m_oneLiner = false;
}

void CBXMLWriter::insert(const QString& name, const XMLExport::XMLAttributes& attributes,
                         const QString& content, bool cdata)
{
    m_oneLiner = true;
    // Attributes alone are enough for separate start and end tags; the short form below carries
    // none and leaves stack and depth untouched.
    if (!attributes.isEmpty() || !content.isEmpty()) {
        startXMLElement(name, attributes);
        if (cdata)
            writeString(QLatin1String("<![CDATA[") + content + QLatin1String("]]>"));
        else
            writeString(EscapedStrings::escapedXMLString(content));
        endXMLElement();
    } else {
        writeIndent();
        writeString(QLatin1Char('<') + name + QLatin1String("/>\n"));
    }
    m_oneLiner = false;
}

void CBXMLWriter::insertXMLElement(const QString& name, const XMLExport::XMLAttributes& attributes,
                                   const QString& content)
{
    insert(name, attributes, content, false);
}

void CBXMLWriter::insertXMLElementWithCData(const QString& name,
                                            const XMLExport::XMLAttributes& attributes,
                                            const QString& content)
{
    insert(name, attributes, content, true);
}

bool CBXMLWriter::close()
{
    if (m_file.isOpen()) {
        // QFile buffers, so a full disk may show only here, after every write has seemed to
        // succeed.
        if (!m_file.flush())
            noteError();
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            noteError();
    }
    // On a file already closed only this result is left, so the destructor may follow an explicit
    // close().
    return !m_failed;
}

} // namespace cv::exchange
