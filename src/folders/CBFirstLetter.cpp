/*
 * Collects values under an upper-cased letter and turns that letter into a folder title; which
 * letter a value belongs to is the caller's decision.
 */
#include "folders/CBFirstLetter.h"

#include <algorithm>

namespace cv
{

namespace
{

// Holds for an empty text too, so folderForletter() has to test for emptiness first.
bool onlyDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

CBFirstLetter CBFirstLetter::firstLetter(const QString& letter)
{
    CBFirstLetter bucket;
    bucket.m_letter = letter.toUpper();
    return bucket;
}

void CBFirstLetter::addItem(const model::Value& item)
{
    // Searched by equality: a title such as "Batman; Beyond" files its value under B twice, yet it
    // is listed once.
    if (!m_items.contains(item))
        m_items.append(item);
}

void CBFirstLetter::addItems(const model::ValueList& items)
{
    for (const model::Value& item : items)
        addItem(item);
}

QString CBFirstLetter::folderForletter() const
{
    // An empty letter names no bucket: its folder shows the generic "Unknown" instead.
    if (m_letter.isEmpty())
        return {};
    if (onlyDigits(m_letter))
        return QStringLiteral("0-9");
    if (m_letter == QLatin1String("."))
        return QStringLiteral("-..-");
    return m_letter.toUpper();
}

QString CBFirstLetter::description() const
{
    QStringList names;
    for (const model::Value& item : m_items)
        names.append(item.toString());
    return QStringLiteral("First Letter: %1 Items: (%2)").arg(m_letter, names.join(u", "));
}

} // namespace cv
