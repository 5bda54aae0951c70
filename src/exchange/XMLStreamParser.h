#pragma once

#include "exchange/HardenedPushParser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace cv::exchange
{

// Turns XML arriving in pieces into nested dictionaries: an element with child elements becomes
// a map from child name to child value (the last of equal names wins), an element without any its
// text. A handler registered for an element name receives each finished element of that name,
// which then leaves the tree, so long files of records keep memory flat. Same hardened parser as
// the XML import.
class XMLStreamParser final : public HardenedPushParser
{
public:
    using StartHandler = std::function<void(const QString& name)>;
    using CompleteHandler = std::function<void(const QVariant& value)>;

    void setStartCallback(const QString& element, StartHandler handler);
    void setCompleteCallback(const QString& element, CompleteHandler handler);

    // The root element under its own name, once it has ended.
    QVariantMap document() const;

private:
    void startElement(const QString& name, const Attributes& attributes) override;
    void endElement(const QString& name) override;
    void characters(QByteArrayView text) override;
    void cdataBlock(QByteArrayView text) override { characters(text); }

    // The maps of the open elements' parents: entry i is where element i's value is stored.
    QList<QVariantMap> m_dictStack;
    QStringList m_keyStack;
    QVariantMap m_document;
    bool m_isEmpty = true;
    bool m_storingCharacters = false;
    QByteArray m_characterBuffer;
    QHash<QString, StartHandler> m_startCallbacks;
    QHash<QString, CompleteHandler> m_completeCallbacks;
};

} // namespace cv::exchange
