#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace cv::sync
{

class NimboraSyncController;

// The intended actions of the controller's current list as table rows: the tick, the action's
// icon, the action's name and the columns of the comic window. Only the table that is current
// shows rows.
class NimboraActionTableModel final : public QAbstractTableModel
{
public:
    enum class Kind { Actions, Covers };

    NimboraActionTableModel(NimboraSyncController& controller, Kind kind,
                            QObject* parent = nullptr);

    // The column identifiers, in order ("isChecked", "itemActionImage", ...).
    const QStringList& identifiers() const { return m_identifiers; }
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool isCurrent() const;

    NimboraSyncController& m_controller;
    const Kind m_kind;
    QStringList m_identifiers;
    QStringList m_headers;
};

} // namespace cv::sync
