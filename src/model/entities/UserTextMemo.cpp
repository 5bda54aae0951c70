#include "model/entities/UserTextMemo.h"

#include "foundation/Scrambler.h"

namespace cv::model
{
namespace
{

template <class Result, class Make>
Result remembered(QHash<QString, Result>& table, const QString& key, Make make)
{
    if (const auto found = table.constFind(key); found != table.constEnd())
        return *found;
    if (table.size() >= UserTextMemo::kMaxTexts)
        table.clear();
    return *table.insert(key, make(key));
}

} // namespace

QString UserTextMemo::unzipped(const QString& zipped)
{
    return remembered(m_unzipped, zipped, [](const QString& text) { return unzippedString(text); });
}

QString UserTextMemo::zipped(const QString& plain)
{
    return remembered(m_zipped, plain, [](const QString& text) { return zippedString(text); });
}

std::vector<UserValueSeed>* UserTextMemo::valuesOf(const QString& text)
{
    const auto found = m_values.find(text);
    return found == m_values.end() ? nullptr : &*found;
}

void UserTextMemo::keepValues(const QString& text, std::vector<UserValueSeed> values)
{
    if (m_values.size() >= kMaxTexts)
        m_values.clear();
    m_values.insert(text, std::move(values));
}

QString UserTextMemo::writtenValues(const QString& values, const std::function<QString()>& write)
{
    return remembered(m_written, values, [&](const QString&) { return write(); });
}

} // namespace cv::model
