#pragma once

#include "model/proxies/CBProxyItem.h"
#include "model/proxies/LinkProxyFields.h"

namespace cv::model
{

template <class T>
class ClassBuilder;

// What the file-link and web-link proxies share: the link's address, description, rank and type,
// written to every managed link while the proxy is prepared. No class of the model itself: each
// kind describes these keys (declareLinkKeys), so its class chain stays as the tables name it.
class LinkProxy : public CBProxyItem
{
public:
    QStringList compareKeys() const override { return LinkProxyFields::keys(); }
    QStringList linkedKeys() const override { return LinkProxyFields::keys(); }

    const QString& URL() const { return m_fields.url; }
    void setURL(const QString& url);
    const QString& Description() const { return m_fields.description; }
    void setDescription(const QString& text);
    qint64 Rank() const { return m_fields.rank; }
    void setRank(qint64 rank);
    qint64 TypeID() const { return m_fields.typeID; }
    void setTypeID(qint64 typeID);

protected:
    // The items' link list (`keyPath`) and its add and remove operations.
    LinkProxy(QString keyPath, QString addSelector, QString removeSelector);

    // Describes the four link keys on `builder`; instantiated where ClassBuilder is complete.
    template <class T>
    static ClassBuilder<T>& declareLinkKeys(ClassBuilder<T>& builder)
    {
        return builder.derived(QStringLiteral("URL"), &T::URL, &T::setURL)
            .derived(QStringLiteral("Description"), &T::Description, &T::setDescription)
            .derived(QStringLiteral("Rank"), &T::Rank, &T::setRank)
            .derived(QStringLiteral("TypeID"), &T::TypeID, &T::setTypeID);
    }

private:
    LinkProxyFields m_fields;
};

} // namespace cv::model
