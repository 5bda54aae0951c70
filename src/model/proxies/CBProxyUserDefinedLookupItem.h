#pragma once

#include "model/proxies/CBProxyItemMultipleEdit.h"

namespace cv::model
{

// The proxies of one value of a user-defined checkbox list: the items and sections being edited
// hold the value through their "UserDefinedLookupItem" relationship, whose other side is the
// value's holders (and so its use count). `metaKey` names the field the value belongs to.

class CBProxyUserDefinedLookupItem : public CBProxyItem
{
    CV_REFLECTABLE
public:
    CBProxyUserDefinedLookupItem();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
    const QString& metaKey() const { return m_metaKey; }
    void setMetaKey(const QString& metaKey) { m_metaKey = metaKey; }

private:
    QString m_metaKey;
};

class CBProxyUserDefinedLookupItemMultipleEdit : public CBProxyItemMultipleEdit
{
    CV_REFLECTABLE
public:
    CBProxyUserDefinedLookupItemMultipleEdit();
    QStringList linkedKeys() const override { return {QStringLiteral("DisplayName")}; }
    const QString& metaKey() const { return m_metaKey; }
    void setMetaKey(const QString& metaKey) { m_metaKey = metaKey; }

private:
    QString m_metaKey;
};

} // namespace cv::model
