#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace cv::model
{

class Migrations;
class Schema;
class SqliteDatabase;

// A look at an existing store file before anything may write to it. Every reason to refuse the
// file is found here, so a refused file stays byte-identical with nothing created beside it,
// whatever its journal mode and whatever journals lie beside it. Throws StoreError (or
// SqliteError, which the caller words) naming the reason.
class StoreInspection
{
public:
    StoreInspection(const QString& path, const Schema& schema, const Migrations& migrations);
    ~StoreInspection();
    StoreInspection(const StoreInspection&) = delete;
    StoreInspection& operator=(const StoreInspection&) = delete;

    qint64 version() const { return m_version; }

    // Refuses (StoreError::Kind::ReadOnly) a store this user could not save to: a read-only
    // file or journal, or a folder where the journal cannot be made. Opening such a store would
    // only fail at its first save, leaving journals behind.
    static void checkWritable(const QString& path, bool creating);

private:
    void openReadOnly(const QString& path);

    // A private copy, when the journal beside the file must be replayed before it can be read.
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    std::unique_ptr<SqliteDatabase> m_db;
    qint64 m_version = 0;
};

} // namespace cv::model
