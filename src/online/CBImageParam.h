#pragma once

#include <QString>

namespace cv
{

// One named parameter of a cover image search or of its notification, sent as an element of that
// name. A null name or value means it is missing; it is then not sent.
class CBImageParam
{
public:
    CBImageParam() = default;
    CBImageParam(QString name, QString value)
        : m_name(std::move(name))
        , m_value(std::move(value))
    {
    }

    QString ParamName() const { return m_name; }
    void setParamName(const QString& name) { m_name = name; }
    QString ParamValue() const { return m_value; }
    void setParamValue(const QString& value) { m_value = value; }

    bool hasNameAndValue() const { return !m_name.isNull() && !m_value.isNull(); }

    friend bool operator==(const CBImageParam&, const CBImageParam&) = default;

private:
    QString m_name;
    QString m_value;
};

} // namespace cv
