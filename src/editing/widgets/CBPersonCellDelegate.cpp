/*
 * Chooses the editor of a table cell by the edit type of its column. Pick-list and fixed-list
 * columns get an autocompleting field fed by a completion source, other columns the standard
 * editor. On the way back, fixed-list text is checked against the list before it reaches the
 * model, while other text is written as the base class does it.
 */
#include "editing/widgets/CBPersonCellDelegate.h"

#include "editing/PersonTableModel.h"
#include "editing/widgets/CBAutocompleteTextField.h"

#include <QLineEdit>

namespace cv
{

CBPersonCellDelegate::CBPersonCellDelegate(const PersonTableModel& model,
                                           model::ObjectContext* context, QStringList fixedList,
                                           QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_context(context)
    , m_fixedList(std::move(fixedList))
{
}

CBPersonCellDelegate::~CBPersonCellDelegate() = default;

const CompletionSource* CBPersonCellDelegate::sourceFor(int column) const
{
    // Sources are made on first use and kept per column, which is why the map is mutable. Editors
    // receive a bare pointer to one, and the delegate must outlive them; holding each source by
    // unique_ptr keeps its address fixed as the map grows.
    auto it = m_sources.find(column);
    if (it == m_sources.end())
        it = m_sources
                 .emplace(column, std::make_unique<PersonCellCompletion>(m_model.columnAt(column),
                                                                         m_context, m_fixedList))
                 .first;
    return it->second.get();
}

QStringList CBPersonCellDelegate::completions(int column, const QString& typed) const
{
    return sourceFor(column)->completions(typed);
}

QWidget* CBPersonCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    using PersonColumns::EditType;
    // The base class must handle the remaining types, since they have no completion source.
    const EditType type = m_model.columnAt(index.column()).editType;
    if (type != EditType::PickList && type != EditType::PickListFiltered &&
        type != EditType::FixedList)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The roles narrow to what is typed, like the pick lists that filter.
    auto* field = new CBAutocompleteTextField(type != EditType::PickList, parent);
    field->setCompletionSource(sourceFor(index.column()));
    return field;
}

void CBPersonCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    if (m_model.columnAt(index.column()).editType != PersonColumns::EditType::FixedList) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const auto* field = qobject_cast<const QLineEdit*>(editor);
    if (!field)
        return;
    const QString typed = field->text().trimmed();
    // The entry found is stored, not the typed text, so the cell takes the list's spelling. When
    // nothing matches, the model is not touched, and a blank text is dropped without a report.
    if (const std::optional<QString> name = PersonColumns::fixedListEntry(m_fixedList, typed))
        model->setData(index, *name, Qt::EditRole);
    else if (!typed.isEmpty())
        emit notInList(typed);
}

} // namespace cv

#include "moc_CBPersonCellDelegate.cpp"
