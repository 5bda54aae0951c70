#include "model/entities/UserTextMemo.h"

#include "foundation/Scrambler.h"
#include "model/entities/CBUserDefinedValue.h"

#include <array>
#include <charconv>

namespace cv::model
{
QString UserTextMemo::unzipped(const QString& zipped)
{
    return m_unzipped.remembered(zipped, [&] { return unzippedString(zipped); });
}

QString UserTextMemo::zipped(const QString& plain)
{
    return m_zipped.remembered(plain, [&] { return zippedString(plain); });
}

QString UserTextMemo::zipped(const QString& ahead, const QString& values)
{
    const std::pair<const QString&, const QString&> pieces(ahead, values);
    const QString* known = m_zippedByIdentity.find(
        std::array{pieces}, [](const auto& p) { return p; },
        [&] { return zipped(ahead + values); });
    return known ? *known : zipped(ahead + values);
}

std::vector<UserValueSeed>* UserTextMemo::valuesOf(const QString& text)
{
    return m_values.find(text);
}

void UserTextMemo::keepValues(const QString& text, std::vector<UserValueSeed> values)
{
    m_values.keep(text, std::move(values));
}

QString UserTextMemo::writtenValues(const std::vector<std::shared_ptr<CBUserDefinedValue>>& values,
                                    const std::function<QString()>& write)
{
    const QString* known = m_writtenByIdentity.find(
        values,
        [](const auto& value) {
            return std::pair<const QString&, const QString&>(value->fieldMetaKey(),
                                                             value->strValue());
        },
        [&] { return writtenByWords(values, write); });
    return known ? *known : writtenByWords(values, write);
}

QString UserTextMemo::writtenByWords(const std::vector<std::shared_ptr<CBUserDefinedValue>>& values,
                                     const std::function<QString()>& write)
{
    // The text follows from the values' fields and stored forms alone: items holding the same
    // values share it, and a pick list's names are looked up once for all of them.
    // Each piece goes after its length, so that no text a value holds can make two lists agree.
    // The key is put together in one block, whatever number of values the item holds.
    constexpr qsizetype kLengthDigits = 20;
    qsizetype size = 0;
    for (const auto& value : values)
        size += value->fieldMetaKey().size() + value->strValue().size() + 2 * (kLengthDigits + 1);
    QString key;
    key.reserve(size);
    for (const auto& value : values) {
        for (const QString* piece : {&value->fieldMetaKey(), &value->strValue()}) {
            char digits[kLengthDigits];
            const auto end = std::to_chars(digits, digits + kLengthDigits, piece->size()).ptr;
            key.append(QLatin1StringView(digits, end - digits)).append(u':').append(*piece);
        }
    }
    return m_written.remembered(key, write);
}

QString UserTextMemo::writtenValue(const CBUserDefinedValue& value,
                                   const std::function<QString()>& write)
{
    return m_writtenValue.remembered({value.fieldMetaKey(), value.strValue()}, write);
}

} // namespace cv::model
