/*
 * Keeps the queued queries in a vector whose index is the table row, and turns their start and
 * finish notices into dataChanged. append() connects a query and take() disconnects it;
 * removeRows() and clear() go through take() as well, so every removal cancels the query in the
 * same way. Notices find their row by the query's address, since rows shift when earlier ones
 * leave. save() and restore() pass each query with its saved result rows through SearchArchive.
 */
#include "online/QueueModel.h"

#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"
#include "online/CBSearchComic.h"
#include "online/OnlineTexts.h"
#include "online/SearchArchive.h"

#include <QDir>

namespace cv
{

QueueModel::QueueModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

QueueModel::~QueueModel() = default;

int QueueModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent asks for the children of a cell, and there are none.
    return parent.isValid() ? 0 : count();
}

int QueueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const
{
    const CBSearchComic* search = index.isValid() ? searchAt(index.row()) : nullptr;
    if (!search)
        return {};
    // The static_cast makes the variant hold a CBSearch*, as the role promises. The const cast
    // away here comes only from the local pointer above.
    if (role == SearchRole)
        return QVariant::fromValue(static_cast<CBSearch*>(const_cast<CBSearchComic*>(search)));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() == DescriptionColumn)
        return displayText(*search);
    if (index.column() == StatusColumn)
        return search->searchStatus();
    return {};
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == DescriptionColumn)
        return tr("Search");
    if (section == StatusColumn)
        return tr("Status");
    return {};
}

int QueueModel::append(std::unique_ptr<CBSearchComic> search, QVariantList savedResults)
{
    if (!search)
        return -1;
    // The old count is the new row's number. The vector may grow only between the begin and end
    // notices, or views lose track of the rows.
    const int row = count();
    beginInsertRows({}, row, row);
    watch(*search);
    m_entries.push_back({std::move(search), std::move(savedResults)});
    endInsertRows();
    return row;
}

std::unique_ptr<CBSearchComic> QueueModel::take(int row)
{
    if (row < 0 || row >= count())
        return nullptr;
    beginRemoveRows({}, row, row);
    // Moved out before the erase, so the query survives its row and can be handed to the caller.
    Entry entry = std::move(m_entries[static_cast<size_t>(row)]);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
    // Disconnected before the cancel, so a finish notice sent by cancelSearching() no longer
    // reaches this model.
    entry.search->disconnect(this);
    // A query that leaves the queue no longer has a row to report to; its request is not wanted.
    entry.search->cancelSearching();
    return std::move(entry.search);
}

bool QueueModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > this->count())
        return false;
    // The same row is taken each time because later rows move up: removing 3 rows from row 1 takes
    // the original rows 1, 2 and 3. The pointer take() returns is dropped, which destroys the
    // query.
    for (int i = 0; i < count; ++i)
        take(row);
    return true;
}

void QueueModel::clear()
{
    // removeRows() answers a count of 0 with false, so an empty queue ends here.
    if (m_entries.empty())
        return;
    removeRows(0, count());
}

CBSearchComic* QueueModel::searchAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return m_entries[static_cast<size_t>(row)].search.get();
}

int QueueModel::rowOf(const CBSearch* search) const
{
    // Only addresses are compared and the argument is never read. Null gives -1, since append()
    // lets no null query in.
    for (size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].search.get() == search)
            return static_cast<int>(row);
    }
    return -1;
}

QVariantList QueueModel::savedResults(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_entries[static_cast<size_t>(row)].savedResults;
}

void QueueModel::setSavedResults(int row, const QVariantList& savedResults)
{
    if (row >= 0 && row < count())
        m_entries[static_cast<size_t>(row)].savedResults = savedResults;
}

void QueueModel::setSearchStatus(const CBSearch* search, const QString& status)
{
    const int row = rowOf(search);
    if (row < 0)
        return;
    // The text is set before the notice, because views answer the notice by reading it through
    // data().
    searchAt(row)->setSearchStatus(status);
    searchChanged(search);
}

QString QueueModel::resultStatusText(int resultCount, const QString& errorMessage)
{
    // Results win over an error message: 3 results give "3 Results" whatever the message says, and
    // the message shows only for a count of 0.
    if (resultCount > 0)
        return resultCount == 1 ? QStringLiteral("1 Result")
                                : QStringLiteral("%1 Results").arg(resultCount);
    if (!errorMessage.isEmpty())
        return errorMessage;
    return QLatin1String(OnlineTexts::kNoResults);
}

QString QueueModel::displayText(const CBSearchComic& search)
{
    if (!search.barcode().isEmpty())
        return search.barcode();
    // The title "Saga" with issue "12" gives "Saga #12". An issue number without a title is not
    // shown; the series id stands in.
    if (!search.seriesTitle().isEmpty()) {
        if (search.issueNumber().isEmpty())
            return search.seriesTitle();
        return QStringLiteral("%1 #%2").arg(search.seriesTitle(), search.issueNumber());
    }
    return search.seriesID();
}

QString QueueModel::queueFilePath(const QString& supportFolder, const QString& tabClassName)
{
    if (supportFolder.isEmpty())
        return {};
    // "CBComicFavoritesController" gives "ComicFavoritesController_searches.tav".
    return QDir(supportFolder).filePath(QStringLiteral("%1_searches.tav").arg(tabClassName.mid(2)));
}

bool QueueModel::save(const QString& filePath) const
{
    if (filePath.isEmpty())
        return false;
    QVariantList queue;
    queue.reserve(count());
    for (const Entry& entry : m_entries)
        queue.append(SearchArchive::encode(*entry.search, entry.savedResults));
    if (!PropertyList::write(filePath, queue)) {
        CV_DEBUG(QStringLiteral("The search queue could not be written to %1").arg(filePath));
        return false;
    }
    return true;
}

int QueueModel::restore(const QString& filePath, OnlineEnvironment& environment)
{
    if (filePath.isEmpty())
        return 0;
    PropertyList::ReadError error = PropertyList::ReadError::None;
    const std::optional<QVariant> root = PropertyList::read(filePath, &error);
    if (!root) {
        // A missing file is normal for a tab that has not saved a queue yet, so only other read
        // errors are logged.
        if (error != PropertyList::ReadError::Missing)
            CV_DEBUG(QStringLiteral("Search queue %1 ignored: not a readable property list")
                         .arg(filePath));
        return 0;
    }
    if (root->typeId() != QMetaType::QVariantList) {
        CV_DEBUG(QStringLiteral("Search queue %1 ignored: not a list").arg(filePath));
        return 0;
    }
    const QVariantList queue = root->toList();
    int restored = 0;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        // The label counts places in the file, not restored queries: when entry 2 is skipped, the
        // next one is still "Queued search 3". Restored queries go behind those already queued.
        auto entry = SearchArchive::decode(queue.at(i), environment,
                                           QStringLiteral("Queued search %1").arg(i + 1));
        if (!entry)
            continue;
        append(std::move(entry->search), std::move(entry->savedResults));
        ++restored;
    }
    return restored;
}

void QueueModel::watch(CBSearchComic& search)
{
    // The model is the context object of both connections, which is what lets disconnect(this) in
    // take() remove them.
    connect(&search, &CBSearch::searchDidStartSearching, this,
            [this](CBSearch* changed) { searchChanged(changed); });
    connect(&search, &CBSearch::searchDidFinish, this,
            [this](CBSearch* changed) { searchChanged(changed); });
}

void QueueModel::searchChanged(const CBSearch* search)
{
    const int row = rowOf(search);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

} // namespace cv

#include "moc_QueueModel.cpp"
