#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cv::model
{

class SqliteStatement;

// The short texts one whole-table load reads, each distinct text decoded once and then shared
// (QString is implicitly shared): a hundred thousand rows hold a few dozen years, months, days,
// formats and flags, not a hundred thousand copies of each. A column whose texts turn out to be
// mostly distinct (numbers, codes) stops being looked up. Lives only as long as the load.
class SharedTexts
{
public:
    // The text of the column, NULL as a null QString and '' as an empty one.
    QString text(const SqliteStatement& statement, int column);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct ColumnUse {
        int lookups = 0;
        int found = 0;
        bool shared = true;
    };
    ColumnUse& use(int column);

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    std::vector<ColumnUse> m_columns;
};

} // namespace cv::model
