#pragma once

#include "exchange/HardenedPushParser.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace cv::exchange
{

// The first pass of the XML import: counts the closed item elements, at any depth.
class XMLItemCounter final : public HardenedPushParser
{
public:
    explicit XMLItemCounter(QString baseTag)
        : m_baseTag(std::move(baseTag))
    {
    }
    quint64 numberOfTags() const { return m_count; }

private:
    void startElement(const QString&, const Attributes&) override {}
    void endElement(const QString& name) override
    {
        if (name == m_baseTag)
            ++m_count;
    }
    void characters(QByteArrayView) override {}
    void cdataBlock(QByteArrayView) override {}

    QString m_baseTag;
    quint64 m_count = 0;
};

// The second pass: cuts each item element out of the stream and rebuilds it as a small
// stand-alone text, every value escaped again (attributes included), CDATA kept as CDATA.
class XMLItemCollector final : public HardenedPushParser
{
public:
    // Told each complete item element (UTF-8); answers false to stop the parse.
    using ItemHandler = std::function<bool(const QByteArray& item)>;

    // An item element larger than this is refused rather than held in memory.
    static constexpr qsizetype kMaxItemBytes = 64 * 1024 * 1024;

    // Maps the text of a cover element (a path the record names) to the path written in its
    // place; empty drops the cover.
    using CoverPathMapper = std::function<QString(const QString& recordText)>;

    XMLItemCollector(QString baseTag, ItemHandler handler, CoverPathMapper coverPaths = {});

private:
    void startElement(const QString& name, const Attributes& attributes) override;
    void endElement(const QString& name) override;
    void characters(QByteArrayView text) override;
    void cdataBlock(QByteArrayView text) override;
    void append(const QByteArray& bytes);
    void appendCoverText(QByteArrayView text);
    void refuseOversizedItem();

    QString m_baseTag;
    ItemHandler m_handler;
    CoverPathMapper m_coverPaths;
    QByteArray m_item;
    // The text of the cover element being read, held back until its end tag; elements nested
    // in it add their text and lose their tags, so that the loader sees no cover text the
    // mapper did not write.
    QByteArray m_coverText;
    int m_coverDepth = 0; // 0 outside a cover element, else the open elements from it down
    bool m_collecting = false;
    int m_openItems = 0;
};

// The elements of the item format that name image files.
bool isCoverElement(const QString& name);

// Text with & < > (and " in attribute values) written as entities, nothing else changed.
QByteArray escapedXMLBytes(QByteArrayView text);

} // namespace cv::exchange
