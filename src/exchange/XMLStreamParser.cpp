#include "exchange/XMLStreamParser.h"

namespace cv::exchange
{

void XMLStreamParser::setStartCallback(const QString& element, StartHandler handler)
{
    m_startCallbacks.insert(element, std::move(handler));
}

void XMLStreamParser::setCompleteCallback(const QString& element, CompleteHandler handler)
{
    m_completeCallbacks.insert(element, std::move(handler));
}

QVariantMap XMLStreamParser::document() const
{
    return m_document;
}

void XMLStreamParser::startElement(const QString& name, const Attributes&)
{
    // Each open element keeps the map its children go into; the root's parent is the document.
    m_dictStack.append(QVariantMap());
    m_keyStack.append(name);
    m_isEmpty = true;
    m_characterBuffer.clear();
    m_storingCharacters = true;
    if (const auto handler = m_startCallbacks.constFind(name); handler != m_startCallbacks.cend())
        (*handler)(name);
}

void XMLStreamParser::endElement(const QString& name)
{
    if (m_keyStack.isEmpty())
        return;
    QVariantMap children = m_dictStack.takeLast();
    const QString key = m_keyStack.takeLast();
    // Without a child element the value is the text; with one, text between children is dropped.
    const QVariant value =
        m_isEmpty ? QVariant(QString::fromUtf8(m_characterBuffer)) : QVariant(children);
    m_isEmpty = false;
    m_characterBuffer.clear();
    m_storingCharacters = false;
    if (const auto handler = m_completeCallbacks.constFind(name);
        handler != m_completeCallbacks.cend()) {
        (*handler)(value);
        return;
    }
    if (m_dictStack.isEmpty()) {
        m_document.insert(key, value);
        return;
    }
    m_dictStack.last().insert(key, value);
}

void XMLStreamParser::characters(QByteArrayView text)
{
    if (m_storingCharacters)
        m_characterBuffer.append(text.data(), text.size());
}

} // namespace cv::exchange
