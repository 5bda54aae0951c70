#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace cv::model
{

class Schema;
class SqliteDatabase;
class SqliteStatement;

// Rows a save is about to rewrite, each with values of its own: `rows` of `table`, ascending,
// take new values for `columns`. `bindNew` binds the new value of the `column`th of them for
// the `row`th row to a statement's `parameter`.
struct RowRewrites {
    const QString& table;
    const QStringList& columns;
    std::span<const qint64> rows;
    std::function<void(SqliteStatement&, int parameter, std::size_t row, qsizetype column)> bindNew;
};

// One step of the store's schema history. Steps run in order, each in its own transaction that
// also sets "PRAGMA user_version" to the step's version, so a store is always at one version.
// Steps run with foreign key actions off (a table rebuild must not cascade into its children),
// and a step that leaves a reference to a missing row is undone and reported.
struct MigrationStep {
    int version = 0;
    std::function<void(SqliteDatabase&)> apply;
};

class Migrations
{
public:
    // The history of our store: version 1 creates every table of the schema.
    static Migrations standard(const Schema& schema);

    Migrations& add(int version, std::function<void(SqliteDatabase&)> apply);
    int latestVersion() const;
    // Runs the steps above the database's version; throws and leaves that step undone on failure.
    void run(SqliteDatabase& db) const;

    // Work the latest layout needs after every save: what its triggers left for the save to
    // finish in bulk.
    struct SaveUpkeep {
        // Runs at the end of every save, inside its transaction. True when it left the work for
        // later instead: too much of it to do inside the user's command.
        std::function<bool(SqliteDatabase&)> atSave;
        // Whether work is left for later: a large save's, or one a session did not finish.
        std::function<bool(const SqliteDatabase&)> workLeft;
        // A bounded piece of that work, in a transaction of its own on a worker's connection, so a
        // save waits only a moment for it.
        std::function<void(SqliteDatabase&)> laterStep;
        // Runs inside a save just before it rewrites rows with values of their own: what the
        // triggers would write for each row as it changes can be written for them all at once,
        // and a trigger that finds it written writes nothing. May be empty.
        std::function<void(SqliteDatabase&, const RowRewrites&)> beforeRewrites;
    };
    Migrations& addSaveUpkeep(SaveUpkeep upkeep);
    const std::vector<SaveUpkeep>& saveUpkeep() const { return m_saveUpkeep; }

private:
    std::vector<MigrationStep> m_steps;
    std::vector<SaveUpkeep> m_saveUpkeep;
};

} // namespace cv::model
