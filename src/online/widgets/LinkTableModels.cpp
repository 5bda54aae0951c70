/*
 * Presents the link controller's queue and the matches of its shown query as two flat tables.
 * Neither model keeps rows of its own: data() asks the controller at every call, and reload() only
 * tells the views to ask again, so it has to be called after the controller's data changes.
 * Columns are found by string identifiers whose order in columns() is the order on screen. Ticks
 * in the match table go back to the controller, which holds the checked state.
 */
#include "online/widgets/LinkTableModels.h"

#include "model/entities/CBComic.h"
#include "online/CBSearchComic.h"
#include "online/LinkController.h"

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

QString headerFor(const QString& column)
{
    static const QHash<QString, QString> titles = {
        {u"isChecked"_s, {}},           {u"seriesTitle"_s, u"Series"_s},
        {u"issueNumber"_s, u"Issue"_s}, {u"searchStatus"_s, u"Status"_s},
        {u"issueTitle"_s, u"Title"_s},  {u"publisherName"_s, u"Publisher"_s},
        {u"issueDate"_s, u"Date"_s},
    };
    // The check column has an empty title, and so has an identifier that is not in the table,
    // including the empty one that columns().value() gives for a section out of range.
    return titles.value(column);
}

// Covers just the columns filled from the stored item; data() answers the query's own columns
// before it comes here. A queue entry whose item is not a comic shows empty cells.
QString itemText(const LinkController::Entry& entry, const QString& column)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(entry.target.item);
    if (!comic)
        return {};
    if (column == u"issueTitle"_s)
        return comic->fullTitleString();
    if (column == u"publisherName"_s)
        return comic->valueForKey(u"publisherString").toString();
    if (column == u"issueDate"_s)
        return comic->publicationDateString().toString();
    return {};
}

} // namespace

const QStringList& LinkQueueModel::columns()
{
    static const QStringList ids = {u"seriesTitle"_s, u"issueNumber"_s,   u"searchStatus"_s,
                                    u"issueTitle"_s,  u"publisherName"_s, u"issueDate"_s};
    return ids;
}

LinkQueueModel::LinkQueueModel(const LinkController& controller, QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
{
}

int LinkQueueModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 for them.
    return parent.isValid() ? 0 : m_controller.queueCount();
}

int LinkQueueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

QVariant LinkQueueModel::data(const QModelIndex& index, int role) const
{
    // The row is compared with the controller's present count, since the queue may have shrunk
    // while a view still holds an older index.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_controller.queueCount())
        return {};
    const LinkController::Entry& entry = m_controller.entryAt(index.row());
    const QString& column = columns().at(index.column());
    if (column == u"seriesTitle"_s)
        return entry.search->seriesTitle();
    if (column == u"issueNumber"_s)
        return entry.search->issueNumber();
    if (column == u"searchStatus"_s)
        return m_controller.statusColumnText(index.row());
    return itemText(entry, column);
}

QVariant LinkQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return headerFor(columns().value(section));
}

void LinkQueueModel::reload()
{
    // The reset is empty because there is no copied data to replace. It makes attached views drop
    // their selection, which the owner has to put back.
    beginResetModel();
    endResetModel();
}

const QStringList& LinkResultModel::columns()
{
    static const QStringList ids = {u"isChecked"_s,  u"seriesTitle"_s,   u"issueNumber"_s,
                                    u"issueTitle"_s, u"publisherName"_s, u"issueDate"_s};
    return ids;
}

LinkResultModel::LinkResultModel(LinkController& controller, QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
{
}

int LinkResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_controller.resultRowCount();
}

int LinkResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

QVariant LinkResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const QString& column = columns().at(index.column());
    if (column == u"isChecked"_s) {
        // A checkbox that cannot be used is not drawn at all.
        if (role != Qt::CheckStateRole || !m_controller.isRowCheckable(row))
            return {};
        // Row 0 is the "None" row and has no result object, so its tick is asked for separately.
        // Matches start at row 1.
        const bool checked =
            row == 0 ? m_controller.noneRowChecked()
                     : m_controller.resultAtRow(row)->isChecked() == CBSearchResult::Checked;
        return checked ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole)
        return {};
    // The "None" row carries its text in the series column and leaves the others blank.
    if (row == 0)
        return column == u"seriesTitle"_s ? m_controller.noneRowText() : QString();
    const CBSearchResult* result = m_controller.resultAtRow(row);
    return result ? result->detail(column) : QString();
}

bool LinkResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Column 0 is isChecked in this model's columns(); moving that column means changing this test
    // and the one in flags().
    if (role != Qt::CheckStateRole || index.column() != 0 ||
        !m_controller.isRowCheckable(index.row()))
        return false;
    // Unticking the checked row means "None": at most one row is ever ticked.
    const bool tick = value.toInt() == Qt::Checked;
    // Example: ticking row 3 calls checkRow(3), and clicking the ticked row 3 again calls
    // checkRow(0). The views see the new ticks at the next reload().
    m_controller.checkRow(tick ? index.row() : 0);
    return true;
}

Qt::ItemFlags LinkResultModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The same isRowCheckable() test decides in data() whether the box is drawn and in setData()
    // whether a click counts, so the three agree.
    if (index.column() == 0 && m_controller.isRowCheckable(index.row()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant LinkResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return headerFor(columns().value(section));
}

void LinkResultModel::reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace cv

#include "moc_LinkTableModels.cpp"
