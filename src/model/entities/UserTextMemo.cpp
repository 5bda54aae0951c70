#include "model/entities/UserTextMemo.h"

#include "foundation/Scrambler.h"
#include "model/entities/CBUserDefinedValue.h"

#include <array>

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
    // Only lists met before by their texts' addresses are looked for: a key put together from
    // what every list says cost as much as writing it from the values' remembered elements
    // (writtenValue), and found nothing once the items' texts differ.
    const QString* known = m_writtenByIdentity.find(
        values,
        [](const auto& value) {
            return std::pair<const QString&, const QString&>(value->fieldMetaKey(),
                                                             value->strValue());
        },
        write);
    return known ? *known : write();
}

QString UserTextMemo::writtenValue(const CBUserDefinedValue& value,
                                   const std::function<QString()>& write)
{
    return m_writtenValue.remembered({value.fieldMetaKey(), value.strValue()}, write);
}

} // namespace cv::model
