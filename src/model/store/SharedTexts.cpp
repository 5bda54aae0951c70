#include "model/store/SharedTexts.h"

#include "model/store/SqliteStatement.h"

#include <sqlite3.h>

namespace cv::model
{

namespace
{

// Texts up to this many bytes are shared; longer ones (titles, plots) are rarely equal, and their
// keys would no longer fit std::string's inline buffer.
constexpr int kLongestShared = 15;
// A column is judged after this many lookups: when fewer than a quarter found a text decoded
// before, its texts are decoded on their own from then on.
constexpr int kTrialLookups = 512;

} // namespace

SharedTexts::ColumnUse& SharedTexts::use(int column)
{
    if (size_t(column) >= m_columns.size())
        m_columns.resize(size_t(column) + 1);
    return m_columns[size_t(column)];
}

QString SharedTexts::text(const SqliteStatement& statement, int column)
{
    sqlite3_stmt* handle = statement.handle();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    if (!data)
        return QString();
    const int bytes = sqlite3_column_bytes(handle, column);
    ColumnUse& counts = use(column);
    if (bytes == 0 || bytes > kLongestShared || !counts.shared)
        return statement.text(column);
    const std::string_view key(data, size_t(bytes));
    ++counts.lookups;
    if (const auto found = m_texts.find(key); found != m_texts.end()) {
        ++counts.found;
        return found->second;
    }
    if (counts.lookups >= kTrialLookups && counts.found * 4 < counts.lookups)
        counts.shared = false;
    QString decoded = statement.text(column);
    m_texts.emplace(std::string(key), decoded);
    return decoded;
}

} // namespace cv::model
