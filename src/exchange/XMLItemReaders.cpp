/*
 * Cuts a stream of XML events into one small document per outermost item element and hands each to
 * a handler, which can stop the parse. `startItem` opens the surrounding elements, the event
 * methods copy what follows into `m_builder`, and `finishItem` closes them and calls the handler.
 * Events outside an item are ignored. The text of a cover element is held back until its end tag,
 * where the mapped path is written instead.
 */
#include "exchange/XMLItemReaders.h"

namespace cv::exchange
{

bool isCoverElement(QByteArrayView name)
{
    return name == "coverfront" || name == "coverback" || name == "backdropurl" ||
           name == "previewart";
}

XMLItemCollector::XMLItemCollector(const QString& baseTag, QList<QByteArray> around,
                                   ItemHandler handler, CoverPathMapper coverPaths)
    : m_baseTag(baseTag.toUtf8())
    , m_around(std::move(around))
    , m_handler(std::move(handler))
    , m_coverPaths(std::move(coverPaths))
{
}

// Called before a piece goes to the builder. On false the item has already been dropped, so the
// caller must return without building.
bool XMLItemCollector::admitBytes(qsizetype bytes)
{
    m_itemBytes += bytes;
    if (m_itemBytes + m_coverText.size() <= kMaxItemBytes)
        return true;
    refuseOversizedItem();
    return false;
}

void XMLItemCollector::holdCoverText(QByteArrayView text)
{
    // The held-back cover text counts against the item's limit as if it were written already.
    if (m_itemBytes + m_coverText.size() + text.size() > kMaxItemBytes)
        refuseOversizedItem();
    else
        m_coverText += text;
}

void XMLItemCollector::refuseOversizedItem()
{
    stop(
        QStringLiteral("An item element is larger than %1 MB.").arg(kMaxItemBytes / (1024 * 1024)));
    // Back to the state between items, so text and end tags that still arrive are ignored.
    m_collecting = false;
    m_openItems = 0;
    m_coverDepth = 0;
    m_coverText.clear();
    m_builder.take(); // its memory goes now
}

void XMLItemCollector::startItem()
{
    // The surrounding elements are not counted: the limit is for the item alone.
    m_collecting = true;
    m_itemBytes = 0;
    for (const QByteArray& name : m_around)
        m_builder.startElement(name);
}

void XMLItemCollector::finishItem()
{
    m_collecting = false;
    for (qsizetype i = 0; i < m_around.size(); ++i)
        m_builder.endElement();
    // Taken out before the handler runs, so the builder is between items and the handler may call
    // `startNewBatch`.
    XmlParseResult item = m_builder.take();
    if (m_handler && !m_handler(item))
        stop(QStringLiteral("The import was stopped."));
}

void XMLItemCollector::startElementBytes(QByteArrayView name,
                                         std::span<const AttributeBytes> attributes)
{
    // Inside a cover element even an item tag is only part of the cover's text.
    if (m_coverDepth > 0) {
        // Counting the depth finds the cover's own end tag: `<coverfront><b>x</b></coverfront>`
        // goes 1, 2, 1, 0 and leaves "x" as the text.
        ++m_coverDepth;
        return;
    }
    if (name == m_baseTag) {
        if (!m_collecting)
            startItem();
        ++m_openItems;
    }
    if (!m_collecting)
        return;
    if (m_coverPaths && isCoverElement(name)) {
        m_coverDepth = 1;
        m_coverText.clear();
    }
    // The tag's size as text: 2 for the angle brackets, and 4 per attribute for the space, the
    // equals sign and two quotes. `<a id="7">` gives 1 + 2 + 2 + 1 + 4 = 10.
    qsizetype bytes = name.size() + 2;
    for (const AttributeBytes& attribute : attributes)
        bytes += attribute.name.size() + attribute.value.size() + 4;
    if (!admitBytes(bytes))
        return;
    m_builder.startElement(name);
    for (const AttributeBytes& attribute : attributes)
        m_builder.addAttribute(attribute.name, attribute.value);
}

void XMLItemCollector::endElementBytes(QByteArrayView name)
{
    if (!m_collecting)
        return;
    if (m_coverDepth > 1) {
        --m_coverDepth;
        return;
    }
    if (m_coverDepth == 1) {
        m_coverDepth = 0;
        const QByteArray mapped = m_coverPaths(QString::fromUtf8(m_coverText)).toUtf8();
        // `admitBytes` adds the size of the held text, so without this clearing the cover would
        // count twice, as read and as mapped.
        m_coverText.clear();
        if (!admitBytes(mapped.size()))
            return;
        m_builder.addText(mapped);
    }
    if (!admitBytes(name.size() + 3))
        return;
    m_builder.endElement();
    // Only the outermost item element ends the item; one nested inside it is part of it.
    if (name == m_baseTag && --m_openItems == 0)
        finishItem();
}

void XMLItemCollector::characters(QByteArrayView text)
{
    if (!m_collecting)
        return;
    if (m_coverDepth > 0)
        holdCoverText(text);
    else if (admitBytes(text.size()))
        m_builder.addText(text);
}

void XMLItemCollector::cdataBlock(QByteArrayView text)
{
    if (!m_collecting)
        return;
    // In a cover, CDATA joins the plain text, as the mapper takes a single string.
    if (m_coverDepth > 0)
        holdCoverText(text);
    else if (admitBytes(text.size() + 12)) // with "<![CDATA[" and "]]>"
        m_builder.addCData(text);
}

} // namespace cv::exchange
