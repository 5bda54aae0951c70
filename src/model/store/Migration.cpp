#include "model/store/Migration.h"

#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteTransaction.h"

#include <QByteArray>
#include <QString>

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

int Migrations::latestVersion() const
{
    return m_steps.empty() ? 0 : m_steps.back().version;
}

void Migrations::run(SqliteDatabase& db) const
{
    for (const MigrationStep& step : m_steps) {
        if (db.scalar("PRAGMA user_version") >= step.version)
            continue;
        SqliteTransaction transaction(db);
        step.apply(db);
        db.exec(
            QByteArray("PRAGMA user_version = " + QByteArray::number(step.version)).constData());
        transaction.commit();
    }
}

} // namespace cv::model
