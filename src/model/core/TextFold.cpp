#include "model/core/TextFold.h"

#include <QChar>

#include <array>
#include <memory>

namespace cv::model
{
namespace
{

// For every BMP unit: its base letter without diacritics (the first unit of its canonical
// decomposition, repeated), or 0 for a combining mark that folds away.
using Table = std::array<char16_t, 0x10000>;

std::unique_ptr<Table> buildBaseTable()
{
    auto table = std::make_unique<Table>();
    for (char32_t c = 0; c < 0x10000; ++c) {
        char16_t base = static_cast<char16_t>(c);
        if (QChar::isSurrogate(c)) {
            (*table)[c] = base;
            continue;
        }
        if (QChar::category(c) == QChar::Mark_NonSpacing) {
            (*table)[c] = 0;
            continue;
        }
        for (int guard = 0; guard < 4; ++guard) {
            if (QChar::decompositionTag(base) != QChar::Canonical)
                break;
            const QString d = QChar::decomposition(base);
            if (d.isEmpty())
                break;
            base = d.front().unicode();
        }
        (*table)[c] = base;
    }
    return table;
}

const Table& baseTable()
{
    static const std::unique_ptr<Table> table = buildBaseTable();
    return *table;
}

} // namespace

// Writes the folded units of `text` from `out` on and answers the end: a unit folds into at most
// one, so `out` needs room for the text's length.
template <class Unit>
Unit* TextFold::foldInto(QStringView text, Unit* out) const
{
    const Table* bases = m_diacritics ? &baseTable() : nullptr;
    for (QChar qc : text) {
        char16_t c = qc.unicode();
        if (c < 0x80) {
            if (m_case && c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
            *out++ = Unit(c);
            continue;
        }
        if (bases) {
            c = (*bases)[c];
            if (c == 0)
                continue;
        }
        if (m_case)
            c = static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
        *out++ = Unit(c);
    }
    return out;
}

void TextFold::fold(QStringView text, std::u16string& out) const
{
    out.resize(static_cast<size_t>(text.size()));
    out.resize(static_cast<size_t>(foldInto(text, out.data()) - out.data()));
}

QString TextFold::fold(QStringView text) const
{
    if (isIdentity())
        return text.toString();
    // Folded straight into the text it answers: a save folds the long search text of every
    // item it rebuilt, and a buffer of its own would cost each a second block and copy.
    QString out(text.size(), Qt::Uninitialized);
    QChar* start = out.data();
    out.truncate(foldInto(text, start) - start);
    return out;
}

} // namespace cv::model
