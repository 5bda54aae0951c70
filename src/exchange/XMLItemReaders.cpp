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
        stop(QStringLiteral("An item element is larger than %1 MB.")
                 .arg(kMaxItemBytes / (1024 * 1024)));
        m_collecting = false;
        m_openItems = 0;
        m_item.clear();
        return;
    }
    m_item += bytes;
}

void XMLItemCollector::startElement(const QString& name, const Attributes& attributes)
{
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
        m_inCover = true;
        m_coverText.clear();
    }
    QByteArray tag = '<' + name.toUtf8();
    for (const auto& [key, value] : attributes)
        tag += ' ' + key.toUtf8() + "=\"" + escapedXMLBytes(value.toUtf8()) + '"';
    tag += '>';
    append(tag);
}

void XMLItemCollector::endElement(const QString& name)
{
    if (!m_collecting)
        return;
    if (m_inCover && isCoverElement(name)) {
        m_inCover = false;
        append(escapedXMLBytes(m_coverPaths(QString::fromUtf8(m_coverText)).toUtf8()));
    }
    append("</" + name.toUtf8() + '>');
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
    if (m_collecting && m_inCover)
        m_coverText += text.toByteArray();
    else if (m_collecting)
        append(escapedXMLBytes(text));
}

void XMLItemCollector::cdataBlock(QByteArrayView text)
{
    if (!m_collecting)
        return;
    if (m_inCover) {
        m_coverText += text.toByteArray();
        return;
    }
    QByteArray body = text.toByteArray();
    body.replace("]]>", "]]]]><![CDATA[>");
    append("<![CDATA[" + body + "]]>");
}

} // namespace cv::exchange
