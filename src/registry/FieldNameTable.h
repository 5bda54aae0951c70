#pragma once

#include "registry/KeyedTable.h"
#include "registry/MetadataRows.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <span>

namespace cv
{

// The field-name table: every built-in field's id, column key, display name and metadata key.
//
// The user renames fields on the main thread while exports and imports read names on their own
// threads, so readers work on an immutable snapshot that a rename replaces as a whole; a reader
// holds the lock only to copy the pointer, and never sees a half-written row.
class FieldNameTable
{
public:
    using Rows = KeyedTable<CBFieldNameMetadata>;

    FieldNameTable();

    // Replaces the table with `rows`, each stored under its field id; a non-empty text in
    // `labels` under a row's id replaces the built-in display name.
    void build(std::span<const CBFieldNameMetadata> rows, const QVariantMap& labels);

    // The current table; it never changes once handed out.
    std::shared_ptr<const Rows> snapshot() const;

    CBFieldNameMetadata forKey(const QString& fieldID) const;
    CBFieldNameMetadata forFieldName(const QString& fieldName) const;
    CBFieldNameMetadata forColumnKey(const QString& columnKey) const;
    CBFieldNameMetadata forMetaDataKey(const QString& metadataKey) const;

    // Gives the field a new display name; false, changing nothing, when the id has no named row.
    bool rename(const QString& fieldID, const QString& fieldName);

    // Field id → display name for every row that has a display name, plus the entries read for
    // ids without a row, which are written back unchanged.
    QVariantMap labels() const;

    // The name the field is built with, before the user's label; empty for an unknown id.
    QString builtInName(const QString& fieldID) const { return m_builtInNames.value(fieldID); }

    bool isBuilt() const { return m_built; }

private:
    // Guarded by a plain mutex rather than held in std::atomic<std::shared_ptr>: the standard
    // library's version here releases its inner lock after a read without ordering that read
    // before the next writer's store, which the thread sanitizer rightly reports as a race.
    mutable std::mutex m_rowsMutex;
    std::shared_ptr<const Rows> m_rows;
    // The labels of the old fixed user fields (ids without a row here) stay in the file: a database
    // from before user-defined fields still needs them when it is first opened, possibly runs
    // later. Set once while the table is built, before other threads read.
    QVariantMap m_labelsWithoutRow;
    // Set once while the table is built, like the labels above.
    QHash<QString, QString> m_builtInNames;
    bool m_built = false;
};

} // namespace cv
