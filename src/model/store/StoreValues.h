#pragma once

#include "model/core/ClassInfo.h"
#include "model/core/Value.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cv::model
{

class SharedTexts;
class SqliteStatement;

// Attribute values to and from their columns. Nil is NULL, an empty text is ''; dates are
// milliseconds since the epoch in UTC.
Value readColumn(const SqliteStatement& statement, int column, StorageType storage);
// The same, sharing equal short texts through `texts` (a whole-table load's).
Value readColumn(const SqliteStatement& statement, int column, StorageType storage,
                 SharedTexts& texts);
void bindValue(SqliteStatement& statement, int index, const Value& value, StorageType storage);

// Values read once and bound to several statements, as bindValue binds them: each text is
// converted to UTF-8 once, into one buffer for them all, where binding it to each statement
// would convert it again into a block of its own. Binds point into the buffer: a statement bound
// from it must be reset before the values go or change.
class KeptValues
{
public:
    void reserve(std::size_t values);
    // Forgets the values, keeping the room they took for the next ones.
    void clear();
    void add(const Value& value, StorageType storage);
    // The same for a text value, taken where it lies.
    void addText(const QString& text, StorageType storage);
    void add(qint64 value);
    void addNull();
    // Binds the `value`th added to `statement`'s parameter `index`.
    void bind(SqliteStatement& statement, int index, std::size_t value) const;
    std::size_t size() const { return m_values.size(); }

private:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    struct Kept {
        Kind kind = Kind::Null;
        union {
            qint64 integer = 0;
            double real;
            struct {
                std::size_t offset;
                std::size_t size;
            } bytes;
        };
    };
    void addBytes(Kind kind, std::size_t start);

    std::vector<Kept> m_values;
    std::string m_bytes;
};

} // namespace cv::model
