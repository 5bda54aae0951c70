#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace cv::model
{
class Schema;
class SqliteDatabase;
struct RowRewrites;
} // namespace cv::model

namespace cv::document
{

// The store's index of the quick search. Every table that keeps items' search texts keeps their
// copy folded for case and diacritics ("SearchTextFolded") too; a full-text table of SQLite
// ("<table>_search", trigram tokens over the folded copy, without a copy of the text) indexes
// it. Triggers on the item table note every insert, deletion and change of the folded text,
// whichever connection writes, in "<table>_search_pending"; a save brings the index up to date
// from those notes in one write before it commits (a full-text write per item would cost one
// write to disk each), unless it changed too many items: their notes then commit with them and
// the store's worker indexes them a step at a time. Until then the quick search compares the
// noted rows as they are stored. So the quick search asks the store for the rows that contain a
// text instead of holding every item's search text in memory.
namespace SearchTextIndex
{

inline constexpr char kTextColumn[] = "SearchText";
inline constexpr char kFoldedColumn[] = "SearchTextFolded";

// The tables of the schema that keep search texts and their folded copies.
QStringList tablesWithSearchText(const model::Schema& schema);
// A step of the store's history: folds the search texts the tables stored so far and builds
// their indexes and triggers.
void install(model::SqliteDatabase& db, const QStringList& tables);
// A step of the store's history: the triggers note the changed items for the save to index
// instead of writing the index row by row.
void indexAtSaves(model::SqliteDatabase& db, const QStringList& tables);
// A step of the store's history: the triggers keep an item's first note without looking it up
// first (indexAtSaves makes them so from now on; this rewrites those of older stores).
void noteWithoutLookUp(model::SqliteDatabase& db, const QStringList& tables);
// Inside a save, just before it rewrites rows with values of their own: notes at once every row
// whose folded text changes, as the triggers would note each, where the triggers' own notes
// cost more (those of stores whose notes may abort the write); elsewhere leaves them to the
// triggers.
void noteBeforeRewrites(model::SqliteDatabase& db, const QStringList& tables,
                        const model::RowRewrites& rewrites);
// The most noted rows a save indexes itself. Indexing 100,000 changed comics took well over a
// second inside the user's command; this many take a few hundredths of one.
inline constexpr int kIndexedAtSave = 2000;
// The rows a step of the worker indexes in one transaction: a save waits for it that long.
inline constexpr int kIndexedPerStep = 4000;

// Brings the indexes up to date with the items noted since, when they are at most
// kIndexedAtSave; runs inside the save's transaction, so the index and the items commit or roll
// back together. True when it left them for applyPendingStep.
bool applyPending(model::SqliteDatabase& db, const QStringList& tables);
// Whether items are noted and not yet indexed.
bool hasPending(const model::SqliteDatabase& db, const QStringList& tables);
// Indexes the first kIndexedPerStep noted rows (in ascending rows) and forgets their notes; runs
// inside a write transaction of its own.
void applyPendingStep(model::SqliteDatabase& db, const QStringList& tables);
// Whether the store keeps the index of `table`.
bool isInstalled(const model::SqliteDatabase& db, const QString& table);
// The rows of `table` whose folded search text contains `foldedText` (which the caller folded
// as the stored texts are). Throws SqliteError when the store cannot answer.
std::vector<qint64> rowsContaining(const model::SqliteDatabase& db, const QString& table,
                                   const QString& foldedText);

} // namespace SearchTextIndex

} // namespace cv::document
