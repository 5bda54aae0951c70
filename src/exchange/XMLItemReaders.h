#pragma once

#include "exchange/HardenedPushParser.h"
#include "foundation/XmlTreeBuilder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace cv::exchange
{

// The first pass of the XML import: counts the closed item elements, at any depth.
class XMLItemCounter final : public HardenedPushParser
{
public:
    explicit XMLItemCounter(const QString& baseTag)
        : m_baseTag(baseTag.toUtf8())
    {
    }
    quint64 numberOfTags() const { return m_count; }

private:
    void startElementBytes(QByteArrayView, std::span<const AttributeBytes>) override {}
    void endElementBytes(QByteArrayView name) override
    {
        if (name == m_baseTag)
            ++m_count;
    }
    void characters(QByteArrayView) override {}
    void cdataBlock(QByteArrayView) override {}

    QByteArray m_baseTag;
    quint64 m_count = 0;
};

// The second pass: builds each item element straight from the stream into a small document of
// its own, inside the elements a stand-alone item file has around it, as if that file had been
// parsed. CDATA stays CDATA; cover elements keep only the text the cover mapper writes.
class XMLItemCollector final : public HardenedPushParser
{
public:
    // Told each complete item (a refusal when the item's tree would exceed the document limits),
    // which it may take; answers false to stop the parse.
    using ItemHandler = std::function<bool(XmlParseResult& item)>;

    // An item element larger than this (as text) is refused rather than held in memory.
    static constexpr qsizetype kMaxItemBytes = 64 * 1024 * 1024;

    // Maps the text of a cover element (a path the record names) to the path written in its
    // place; empty drops the cover.
    using CoverPathMapper = std::function<QString(const QString& recordText)>;

    // `around` names the elements each item document has around its item, outermost first.
    XMLItemCollector(const QString& baseTag, QList<QByteArray> around, ItemHandler handler,
                     CoverPathMapper coverPaths = {});

    // The documents of the items from here on take their names from a new dictionary, so that
    // those handed out before can be freed on another thread while this one reads on. Only
    // between items: from the handler, or before the first.
    void startNewBatch() { m_builder.useNewNames(); }

private:
    void startElementBytes(QByteArrayView name,
                           std::span<const AttributeBytes> attributes) override;
    void endElementBytes(QByteArrayView name) override;
    void characters(QByteArrayView text) override;
    void cdataBlock(QByteArrayView text) override;
    // Counts the bytes the item would take as text; false (and the parse stopped) past the limit.
    bool admitBytes(qsizetype bytes);
    void holdCoverText(QByteArrayView text);
    void startItem();
    void finishItem();
    void refuseOversizedItem();

    QByteArray m_baseTag;
    QList<QByteArray> m_around;
    ItemHandler m_handler;
    CoverPathMapper m_coverPaths;
    XmlTreeBuilder m_builder;
    qsizetype m_itemBytes = 0;
    // The text of the cover element being read, held back until its end tag; elements nested
    // in it add their text and lose their tags, so that the loader sees no cover text the
    // mapper did not write.
    QByteArray m_coverText;
    int m_coverDepth = 0; // 0 outside a cover element, else the open elements from it down
    bool m_collecting = false;
    int m_openItems = 0;
};

// The elements of the item format that name image files.
bool isCoverElement(QByteArrayView name);

} // namespace cv::exchange
