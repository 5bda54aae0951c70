#include "exchange/XMLItemReaders.h"

namespace cv::exchange
{

QByteArray escapedXMLBytes(QByteArrayView text)
{
    QByteArray escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool isCoverElement(const QString& name)
{
    return name == QLatin1String("coverfront") || name == QLatin1String("coverback") ||
           name == QLatin1String("backdropurl") || name == QLatin1String("previewart");
}

XMLItemCollector::XMLItemCollector(QString baseTag, ItemHandler handler, CoverPathMapper coverPaths)
    : m_baseTag(std::move(baseTag))
    , m_handler(std::move(handler))
    , m_coverPaths(std::move(coverPaths))
{
}

void XMLItemCollector::append(const QByteArray& bytes)
{
    if (m_item.size() + bytes.size() > kMaxItemBytes) {
        refuseOversizedItem();
        return;
    }
    m_item += bytes;
}

void XMLItemCollector::appendCoverText(QByteArrayView text)
{
    // The held-back cover text counts against the item's limit as if it were written already.
    if (m_item.size() + m_coverText.size() + text.size() > kMaxItemBytes) {
        refuseOversizedItem();
        return;
    }
    m_coverText += text;
}

void XMLItemCollector::refuseOversizedItem()
{
    stop(
        QStringLiteral("An item element is larger than %1 MB.").arg(kMaxItemBytes / (1024 * 1024)));
    m_collecting = false;
    m_openItems = 0;
    m_coverDepth = 0;
    m_item.clear();
    m_coverText.clear();
}

void XMLItemCollector::startElement(const QString& name, const Attributes& attributes)
{
    // Inside a cover element even an item tag is only part of the cover's text.
    if (m_coverDepth > 0) {
        ++m_coverDepth;
        return;
    }
    if (name == m_baseTag) {
        if (!m_collecting) {
            m_collecting = true;
            m_item.clear();
            m_item.reserve(250);
        }
        ++m_openItems;
    }
    if (!m_collecting)
        return;
    if (m_coverPaths && isCoverElement(name)) {
        m_coverDepth = 1;
        m_coverText.clear();
    }
    // Appended piece by piece: prepending to a name would copy it again, for every element.
    const QByteArray utf8 = name.toUtf8();
    QByteArray tag;
    tag.reserve(utf8.size() + 2);
    tag.append('<').append(utf8);
    for (const auto& [key, value] : attributes)
        tag.append(' ')
            .append(key.toUtf8())
            .append("=\"")
            .append(escapedXMLBytes(value.toUtf8()))
            .append('"');
    tag.append('>');
    append(tag);
}

void XMLItemCollector::endElement(const QString& name)
{
    if (!m_collecting)
        return;
    if (m_coverDepth > 1) {
        --m_coverDepth;
        return;
    }
    if (m_coverDepth == 1) {
        m_coverDepth = 0;
        append(escapedXMLBytes(m_coverPaths(QString::fromUtf8(m_coverText)).toUtf8()));
    }
    const QByteArray utf8 = name.toUtf8();
    QByteArray tag;
    tag.reserve(utf8.size() + 3);
    tag.append("</").append(utf8).append('>');
    append(tag);
    // Only the outermost item element ends the item; one nested inside it is part of it.
    if (name != m_baseTag || !m_collecting || --m_openItems > 0)
        return;
    m_collecting = false;
    const QByteArray item = std::move(m_item);
    m_item = QByteArray();
    if (m_handler && !m_handler(item))
        stop(QStringLiteral("The import was stopped."));
}

void XMLItemCollector::characters(QByteArrayView text)
{
    if (m_collecting && m_coverDepth > 0)
        appendCoverText(text);
    else if (m_collecting)
        append(escapedXMLBytes(text));
}

void XMLItemCollector::cdataBlock(QByteArrayView text)
{
    if (!m_collecting)
        return;
    if (m_coverDepth > 0) {
        appendCoverText(text);
        return;
    }
    QByteArray body = text.toByteArray();
    body.replace("]]>", "]]]]><![CDATA[>");
    append("<![CDATA[" + body + "]]>");
}

} // namespace cv::exchange
