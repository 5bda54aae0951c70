#include "model/store/Migration.h"

#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/SqliteTransaction.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cassert>

namespace cv::model
{

Migrations Migrations::standard(const Schema& schema)
{
    Migrations migrations;
    const QStringList statements = schema.createStatements();
    migrations.add(1, [statements](SqliteDatabase& db) {
        for (const QString& statement : statements)
            db.exec(statement.toUtf8().constData());
    });
    return migrations;
}

Migrations& Migrations::add(int version, std::function<void(SqliteDatabase&)> apply)
{
    assert(m_steps.empty() || m_steps.back().version < version);
    m_steps.push_back({version, std::move(apply)});
    return *this;
}

Migrations& Migrations::addSaveUpkeep(SaveUpkeep upkeep)
{
    m_saveUpkeep.push_back(std::move(upkeep));
    return *this;
}

int Migrations::latestVersion() const
{
    return m_steps.empty() ? 0 : m_steps.back().version;
}

namespace
{

// Switches foreign key actions off for the steps and back on afterwards, however they end. The
// switch is ignored inside a transaction, so it is made between them.
class ForeignKeysOff
{
public:
    explicit ForeignKeysOff(SqliteDatabase& db)
        : m_db(db)
        , m_wasOn(db.scalar("PRAGMA foreign_keys") != 0)
    {
        m_db.exec("PRAGMA foreign_keys = OFF");
    }
    ~ForeignKeysOff()
    {
        if (!m_wasOn)
            return;
        try {
            m_db.exec("PRAGMA foreign_keys = ON");
        } catch (const SqliteError&) {
            // Only fails inside a transaction, which the steps never leave open.
        }
    }
    ForeignKeysOff(const ForeignKeysOff&) = delete;
    ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

private:
    SqliteDatabase& m_db;
    bool m_wasOn;
};

// Throws when the step left a reference to a row that is not there.
void checkForeignKeys(SqliteDatabase& db, int version)
{
    SqliteStatement check(db, QStringLiteral("PRAGMA foreign_key_check"));
    if (!check.step())
        return;
    throw SqliteError(SQLITE_CONSTRAINT_FOREIGNKEY,
                      QStringLiteral("Step %1 of the database update left a row of \"%2\" "
                                     "pointing at a missing row of \"%3\".")
                          .arg(version)
                          .arg(check.text(0), check.text(2))
                          .toStdString());
}

} // namespace

void Migrations::run(SqliteDatabase& db) const
{
    if (db.scalar("PRAGMA user_version") >= latestVersion())
        return;
    // With foreign keys on, a step that rebuilds a table (create, copy, drop, rename) would
    // delete the children of every dropped row through their ON DELETE actions.
    ForeignKeysOff foreignKeysOff(db);
    for (const MigrationStep& step : m_steps) {
        if (db.scalar("PRAGMA user_version") >= step.version)
            continue;
        SqliteTransaction transaction(db);
        step.apply(db);
        checkForeignKeys(db, step.version);
        db.exec(
            QByteArray("PRAGMA user_version = " + QByteArray::number(step.version)).constData());
        transaction.commit();
    }
}

} // namespace cv::model
