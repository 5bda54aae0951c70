#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace cv
{

// A table of rows keyed by one of their text fields. Rows keep the order in which they were
// first stored, so scans and listings are repeatable from run to run; storing a row under a key
// that is already present replaces that row in place.
template <class Row>
class KeyedTable
{
public:
    KeyedTable() = default;
    explicit KeyedTable(std::size_t capacity)
    {
        m_rows.reserve(capacity);
        m_index.reserve(static_cast<qsizetype>(capacity));
    }

    void insert(const QString& key, const Row& row)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_rows[*found].row = row;
            return;
        }
        m_index.insert(key, m_rows.size());
        m_rows.push_back({key, row});
    }

    // The stored row, or nullptr when the key is absent.
    const Row* find(const QString& key) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_rows[*found].row;
    }

    Row value(const QString& key, const Row& missing) const
    {
        const Row* row = find(key);
        return row ? *row : missing;
    }

    bool contains(const QString& key) const { return m_index.contains(key); }
    std::size_t size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.empty(); }

    QStringList keys() const
    {
        QStringList result;
        result.reserve(static_cast<qsizetype>(m_rows.size()));
        for (const Entry& entry : m_rows)
            result.append(entry.key);
        return result;
    }

    // The first row, in table order, for which `matches` holds; nullptr when none does.
    template <class Predicate>
    const Row* findIf(Predicate matches) const
    {
        for (const Entry& entry : m_rows) {
            if (matches(entry.row))
                return &entry.row;
        }
        return nullptr;
    }

    template <class Visitor>
    void forEach(Visitor visit) const
    {
        for (const Entry& entry : m_rows)
            visit(entry.key, entry.row);
    }

private:
    struct Entry {
        QString key;
        Row row;
    };
    std::vector<Entry> m_rows;
    QHash<QString, std::size_t> m_index;
};

} // namespace cv
