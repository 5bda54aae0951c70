#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace cv::exchange
{

// A libxml2 push parser with SAX2 callbacks for XML from files we did not write. It never loads
// anything from elsewhere and never expands an entity: a document type declaration is refused
// outright (so no entity can be declared, internal or external), as is any entity reference
// other than the five predefined ones. Without XML_PARSE_HUGE libxml2 keeps its own limits on
// text nodes, names and depth; an error stops the parse for good and later chunks are ignored.
class HardenedPushParser
{
public:
    using Attributes = QList<std::pair<QString, QString>>;

    HardenedPushParser();
    virtual ~HardenedPushParser();
    HardenedPushParser(const HardenedPushParser&) = delete;
    HardenedPushParser& operator=(const HardenedPushParser&) = delete;

    // Feeds one chunk; false once the parse has failed or was stopped.
    bool parseData(QByteArrayView chunk);
    // Feeds the final, empty chunk; false when the document is not complete and well-formed.
    bool parseEnd();

    bool failed() const { return !m_error.isEmpty(); }
    // The parser's first error, or the reason we stopped it.
    QString errorMessage() const { return m_error; }

protected:
    // An attribute as UTF-8 bytes, its value decoded; valid during the call it is passed to.
    struct AttributeBytes {
        QByteArrayView name;
        QByteArrayView value;
    };

    // Element names are local names. A reader that works on the UTF-8 bytes overrides these two;
    // by default they pass the names and attributes on as strings.
    virtual void startElementBytes(QByteArrayView name, std::span<const AttributeBytes> attributes);
    virtual void endElementBytes(QByteArrayView name);
    virtual void startElement(const QString&, const Attributes&) {}
    virtual void endElement(const QString&) {}
    virtual void characters(QByteArrayView text) = 0;
    virtual void cdataBlock(QByteArrayView text) = 0;
    virtual void endDocument() {}

    // Stops the parse with `message` as its error (a handler that refuses what it read).
    void stop(const QString& message);

private:
    struct Callbacks;
    friend struct Callbacks;

    // Counts the characters of the text node being read: libxml2 limits text nodes only when it
    // builds a tree, so a stream reader keeps the same limit itself.
    void addText(qsizetype length);
    // The attributes of the element being started, as libxml2 delivers them (five pointers each).
    std::span<const AttributeBytes> attributeBytes(const unsigned char** attributes, int count);

    void* m_context = nullptr;
    std::vector<AttributeBytes> m_attributes; // reused from element to element
    std::vector<QByteArray> m_decodedValues;
    qsizetype m_textLength = 0;
    QString m_error;
};

} // namespace cv::exchange
