/*
 * Turns a source model, flat or nested, into one list of rows. Signals that announce a structural
 * change open a model reset, and their counterparts rebuild the row tables and close it, with
 * m_resetting marking the time between. Lookups in both directions then use either the plain row
 * number or the tables, as m_flat tells.
 */
#include "mainwindow/covers/FlatItemsProxy.h"

namespace cv
{

FlatItemsProxy::FlatItemsProxy(QObject* parent)
    : QAbstractListModel(parent)
{
}

FlatItemsProxy::~FlatItemsProxy()
{
    // The handlers use members of this class, which are gone by the time QObject's own destructor
    // would cut the connections.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
}

void FlatItemsProxy::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    connectSource();
    // The reset is already open here, so the flag keeps rebuild() from announcing a second one
    // inside it.
    m_resetting = true;
    rebuild();
    m_resetting = false;
    endResetModel();
}

void FlatItemsProxy::connectSource()
{
    if (!m_source)
        return;
    QAbstractItemModel* source = m_source;
    const auto begin = [this] { beginChange(); };
    const auto end = [this] { endChange(); };
    // The signals come in pairs, one before and one after the change. A layout change such as a
    // sort is treated like an insertion or removal, since it moves rows too.
    m_connections = {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin),
        connect(source, &QAbstractItemModel::modelReset, this, end),
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin),
        connect(source, &QAbstractItemModel::rowsInserted, this, end),
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin),
        connect(source, &QAbstractItemModel::rowsRemoved, this, end),
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, begin),
        connect(source, &QAbstractItemModel::rowsMoved, this, end),
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin),
        connect(source, &QAbstractItemModel::layoutChanged, this, end),
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles) {
                    // A change that starts right of column 0 touches nothing this list shows, and
                    // during a reset the row tables do not match the source.
                    if (topLeft.column() > 0 || m_resetting)
                        return;
                    const int first = flatRow(topLeft);
                    // The changed rows share a parent, but their children lie between them in the
                    // flat list. If siblings sit at flat rows 0 and 3, rows 0 to 3 are announced,
                    // children included.
                    const int last = flatRow(topLeft.siblingAtRow(bottomRight.row()));
                    if (first >= 0 && last >= first)
                        emit dataChanged(index(first), index(last), roles);
                }),
        connect(source, &QObject::destroyed, this, [this] { setSourceModel(nullptr); }),
    };
}

void FlatItemsProxy::beginChange()
{
    if (m_resetting)
        return;
    // Raised before beginResetModel(), so that anything it sets off already sees the reset as
    // open.
    m_resetting = true;
    beginResetModel();
}

void FlatItemsProxy::endChange()
{
    if (!m_resetting)
        return;
    // This must come before the flag is lowered: rebuild() reads it to know that the reset is
    // already announced.
    rebuild();
    m_resetting = false;
    endResetModel();
}

void FlatItemsProxy::rebuild()
{
    const bool announce = !m_resetting;
    if (announce)
        beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    m_flat = true;
    m_count = 0;
    if (m_source) {
        const int top = m_source->rowCount();
        // One top-level row with children is enough to need the tables, so the search stops at the
        // first.
        for (int row = 0; row < top && m_flat; ++row) {
            if (m_source->hasChildren(m_source->index(row, 0)))
                m_flat = false;
        }
        if (m_flat) {
            m_count = top;
        } else {
            collect({});
            m_count = int(m_rows.size());
        }
    }
    if (announce)
        endResetModel();
}

void FlatItemsProxy::collect(const QModelIndex& parent)
{
    const int rows = m_source->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_source->index(row, 0, parent);
        // The table's size before the append is the row this child is about to get. A parent P
        // with children A and B, followed by Q, gives P 0, A 1, B 2, Q 3.
        m_rowOf.insert(child, int(m_rows.size()));
        m_rows.emplace_back(child);
        if (m_source->hasChildren(child))
            collect(child);
    }
}

int FlatItemsProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QModelIndex FlatItemsProxy::sourceIndex(int row) const
{
    if (!m_source || row < 0 || row >= m_count)
        return {};
    if (m_flat)
        return m_source->index(row, 0);
    return m_rows[size_t(row)];
}

int FlatItemsProxy::flatRow(const QModelIndex& sourceIndex) const
{
    if (!m_source || !sourceIndex.isValid() || sourceIndex.model() != m_source)
        return -1;
    const QModelIndex first = sourceIndex.siblingAtColumn(0);
    // A flat source has top-level rows only, and a row beyond the count taken at the last rebuild
    // is not in this list yet.
    if (m_flat)
        return first.parent().isValid() || first.row() >= m_count ? -1 : first.row();
    return m_rowOf.value(QPersistentModelIndex(first), -1);
}

QVariant FlatItemsProxy::data(const QModelIndex& index, int role) const
{
    const QModelIndex source = sourceIndex(index.row());
    return source.isValid() ? source.data(role) : QVariant();
}

Qt::ItemFlags FlatItemsProxy::flags(const QModelIndex& index) const
{
    const QModelIndex source = sourceIndex(index.row());
    // A source row may have children and be editable; here it is a leaf and read-only, while its
    // other flags pass through.
    return source.isValid() ? (source.flags() | Qt::ItemNeverHasChildren) & ~Qt::ItemIsEditable
                            : Qt::NoItemFlags;
}

} // namespace cv

#include "moc_FlatItemsProxy.cpp"
