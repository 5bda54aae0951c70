#pragma once

#include "mainwindow/editing/EditInListCommit.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

namespace cv
{

namespace model
{
class CBItem;
class Reflectable;
} // namespace model

namespace mainwindow
{

// What a list cell stands for while it is edited: the row's item and the column's row.
struct EditTarget {
    model::Reflectable* rowObject = nullptr; // an item, or a folder row of the two-panel layouts
    CBTableColumnMetadata column;
    QString columnTitle;

    model::CBItem* item() const;
};

// The item list's cell editor in edit mode: a line editor with completions for the cells the
// gate lets edit, the commit step when editing ends (Return or leaving the cell), the old text
// back on Escape. Cells whose kind edits in a popup ask for it with popupRequested().
class EditInListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using TargetResolver = std::function<EditTarget(const QModelIndex&)>;

    EditInListDelegate(const EditInListCommit& commit, TargetResolver resolver,
                       QObject* parent = nullptr);

    // The list's own delegate of a cell: it draws and sizes the cells the mode does not colour,
    // so the list keeps its look while it is edited.
    using CellLook = std::function<QAbstractItemDelegate*(const QModelIndex&)>;
    void setCellLook(CellLook look) { m_look = std::move(look); }

    bool isModeOn() const { return m_modeOn; }
    void setModeOn(bool on) { m_modeOn = on; }

    // The gate: whether a cell may be edited in place. Popup kinds ask for their popup here.
    bool mayEdit(const QModelIndex& index);
    // Stores what the open editor holds and closes it, as leaving the mode does first.
    void finishEditing();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A click on a check-box cell toggles the item's value in edit mode.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void popupRequested(const QModelIndex& index, cv::mainwindow::GateAnswer kind);
    // The item of the row changed; the list redraws the row.
    void committed(const QModelIndex& index);
    // The text typed into the column cannot be stored there; nothing was stored.
    void refused(const QString& columnTitle, const QString& typed);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    QAbstractItemDelegate* lookOf(const QModelIndex& index) const;
    EditColour cellColour(const QModelIndex& index) const;

    const EditInListCommit& m_commit;
    TargetResolver m_resolve;
    CellLook m_look;
    bool m_modeOn = false;
    mutable QPointer<QWidget> m_openEditor;
};

} // namespace mainwindow
} // namespace cv
