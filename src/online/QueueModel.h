#pragma once

#include <QAbstractTableModel>
#include <QVariantList>

#include <memory>
#include <vector>

namespace cv
{

class CBSearch;
class CBSearchComic;
class OnlineEnvironment;

// The queue of a search tab: the queued comic queries in queue order, one row each, with what
// the query is for and its status ("Not Searched", "Searching...", "Processing...", then the
// tab's result text). The model owns the queries; the rows follow their start and end notices by
// themselves, and a tab that writes a status text of its own does so through setSearchStatus().
//
// Each query keeps its result rows in their saved form until the result tree takes them over,
// so a queue read from its file is written back whole.
class QueueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DescriptionColumn = 0, StatusColumn = 1, ColumnCount };
    // The CBSearch* of a row, in every column.
    static constexpr int SearchRole = Qt::UserRole + 1;

    explicit QueueModel(QObject* parent = nullptr);
    ~QueueModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Appends a query at the end of the queue and answers its row.
    int append(std::unique_ptr<CBSearchComic> search, QVariantList savedResults = {});
    // Removes the query of a row; a running query is cancelled first. Null for a row out of range.
    std::unique_ptr<CBSearchComic> take(int row);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    void clear();

    int count() const { return static_cast<int>(m_entries.size()); }
    CBSearchComic* searchAt(int row) const;
    // The row of a queued query; -1 when it is not queued.
    int rowOf(const CBSearch* search) const;

    QVariantList savedResults(int row) const;
    void setSavedResults(int row, const QVariantList& savedResults);

    // Writes a status text into a queued query and shows it.
    void setSearchStatus(const CBSearch* search, const QString& status);
    // The result text of a parsed reply: "1 Result", "12 Results"; with none, the query's error
    // message when it has one, else "No Results".
    static QString resultStatusText(int resultCount, const QString& errorMessage = {});

    // What a queued query is for: its barcode, else its series title (and issue number), else its
    // series id.
    static QString displayText(const CBSearchComic& search);

    // The cached queue of a tab: "<folder>/<class name less its first two letters>_searches.tav".
    static QString queueFilePath(const QString& supportFolder, const QString& tabClassName);
    // Writes every queued query in queue order, replacing the file atomically; false (the old
    // file kept) when it cannot be written.
    bool save(const QString& filePath) const;
    // Appends the queries of a cached queue and answers how many were restored. A missing file
    // restores nothing; an unreadable file or entry is skipped with a debug line.
    int restore(const QString& filePath, OnlineEnvironment& environment);

private:
    struct Entry {
        std::unique_ptr<CBSearchComic> search;
        QVariantList savedResults;
    };

    void watch(CBSearchComic& search);
    void searchChanged(const CBSearch* search);

    std::vector<Entry> m_entries;
};

} // namespace cv
