/*
 * Presents the sync controller's list of intended actions to a table view without copying it. Two
 * models can share one controller, one for record changes and one for covers, and a model whose
 * table is not the current one reports no rows. Column identifiers decide what each cell shows: a
 * tick, an icon or a text looked up by that identifier. As the rows live in the controller,
 * reload() must be called after its list changes.
 */
#include "sync/widgets/NimboraActionTableModel.h"

#include "sync/NimboraSyncController.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

namespace cv::sync
{

namespace
{

// Maps icon file names to the style's standard icons. An unknown name gives a null icon, so the
// cell stays empty.
QIcon actionIcon(const QString& name)
{
    QStyle* style = QApplication::style();
    if (name == u"icon_remove_item.png")
        return style->standardIcon(QStyle::SP_DialogDiscardButton);
    if (name == u"icon_add_manually.png")
        return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    if (name == u"icon_edit_item.png")
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    return {};
}

QColor textColor(const QString& name)
{
    if (name == u"red")
        return QColor(0xc0, 0x10, 0x10);
    if (name == u"green")
        return QColor(0x10, 0x80, 0x10);
    if (name == u"orange")
        return QColor(0xd0, 0x70, 0x00);
    return QColor(Qt::black);
}

} // namespace

NimboraActionTableModel::NimboraActionTableModel(NimboraSyncController& controller, Kind kind,
                                                 QObject* parent)
    : QAbstractTableModel(parent)
    , m_controller(controller)
    , m_kind(kind)
{
    // Identifiers and headers are parallel lists, so a new column needs an entry at the same
    // position in both. From the third on, the identifiers are also the keys into the action's
    // column values.
    m_identifiers = {QStringLiteral("isChecked"), QStringLiteral("itemActionImage"),
                     QStringLiteral("SyncType"),  QStringLiteral("seriesTitle"),
                     QStringLiteral("issueNr"),   QStringLiteral("publisher")};
    m_headers = {QString(),
                 QString(),
                 QStringLiteral("Action"),
                 QStringLiteral("Series"),
                 QStringLiteral("Issue"),
                 QStringLiteral("Publisher")};
    if (kind == Kind::Covers) {
        m_identifiers.append(QStringLiteral("coverFront"));
        m_headers.append(QStringLiteral("Cover File"));
    }
}

bool NimboraActionTableModel::isCurrent() const
{
    // Compares two yes/no answers: with the covers table current, a model of Kind::Actions gets
    // true == false and is not current.
    return (m_controller.currentTable() == NimboraSyncController::Table::Covers) ==
           (m_kind == Kind::Covers);
}

void NimboraActionTableModel::reload()
{
    // The reset has no work between its two calls because the data lies elsewhere; it makes the
    // views ask for rows again, and they lose their selection.
    beginResetModel();
    endResetModel();
}

int NimboraActionTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has none.
    if (parent.isValid() || !isCurrent())
        return 0;
    return int(m_controller.intendedActions().size());
}

int NimboraActionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_identifiers.size());
}

QVariant NimboraActionTableModel::data(const QModelIndex& index, int role) const
{
    const NimboraActions& actions = m_controller.intendedActions();
    // The row is checked against the list as it is now, before it is used as an index, because the
    // list can have changed since the view got its index.
    if (!index.isValid() || index.row() >= int(actions.size()) || !isCurrent())
        return {};
    const CBNimboraSyncItemBase& action = *actions[size_t(index.row())];
    const QString& identifier = m_identifiers.at(index.column());
    // Only the state is given here. The model does not make the cell user-checkable;
    // NimboraSyncWindow toggles it from a click on the row.
    if (identifier == u"isChecked")
        return role == Qt::CheckStateRole
                   ? QVariant(action.isChecked() ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    if (identifier == u"itemActionImage")
        return role == Qt::DecorationRole ? QVariant(actionIcon(action.iconName())) : QVariant();
    if (role == Qt::ForegroundRole)
        return textColor(action.textColor());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return action.tableColumnValuesDict().value(identifier);
    return {};
}

QVariant NimboraActionTableModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_headers.size())
        return {};
    return m_headers.at(section);
}

} // namespace cv::sync
