#pragma once

#include <QString>

namespace cv
{

// One keyword of a cover image search: its kind as the service reads it ("series", "issue",
// "publicationyear", "title", or "string" for words the user typed) and its text. A null text
// (as opposed to an empty one) means the keyword has no type or no value; such keywords are not
// sent and get no checkbox.
class CBImageKeyword
{
public:
    CBImageKeyword() = default;
    CBImageKeyword(QString type, QString value, bool defaultChecked = true)
        : m_type(std::move(type))
        , m_value(std::move(value))
        , m_defaultChecked(defaultChecked)
    {
    }

    QString KeywordType() const { return m_type; }
    void setKeywordType(const QString& type) { m_type = type; }
    QString KeywordValue() const { return m_value; }
    void setKeywordValue(const QString& value) { m_value = value; }
    // Whether the keyword starts checked in the search window.
    bool DefaultChecked() const { return m_defaultChecked; }
    void setDefaultChecked(bool checked) { m_defaultChecked = checked; }

    bool hasTypeAndValue() const { return !m_type.isNull() && !m_value.isNull(); }

    friend bool operator==(const CBImageKeyword&, const CBImageKeyword&) = default;

private:
    QString m_type;
    QString m_value;
    bool m_defaultChecked = true;
};

// The keyword type of words typed into the search text.
inline constexpr char kImageKeywordTypeString[] = "string";

} // namespace cv
