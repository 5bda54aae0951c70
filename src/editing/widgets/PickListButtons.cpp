/*
 * Fits the comic edit window with buttons that open the pick-list manager, by swapping a field in
 * its layout for a container that holds the field and its button. The other two functions keep a
 * field's text right across a visit to the manager: pickListFieldValue() runs before it opens and
 * turns the text into an entity and number, and pickListFieldTextAfter() runs once it closed and
 * turns them back into text.
 */
#include "editing/widgets/PickListButtons.h"

#include "editing/ComicLists.h"
#include "editing/PickListValues.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "editing/widgets/CBPickListChecksView.h"
#include "model/core/ObjectContext.h"
#include "model/core/Predicate.h"
#include "model/entities/CBItem.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QToolButton>

namespace cv
{
namespace
{

// The genres and the tags are views without a field key, so addPickListButtons() finds them by
// these tags.
constexpr int kGenreTag = 11;
constexpr int kTagsTag = 23;

QToolButton* makeButton(CBComicEditWindow& window, int tag, const QString& list)
{
    auto* button = new QToolButton(&window);
    button->setObjectName(QStringLiteral("pickListButton%1").arg(tag));
    button->setText(QStringLiteral("…"));
    button->setToolTip(QObject::tr("Edit the %1 list").arg(list));
    button->setProperty("tag", tag);
    QObject::connect(button, &QToolButton::clicked, &window,
                     [&window, tag] { window.openEditLookup(tag); });
    return button;
}

// A container holding the field and the button, in the field's place.
QWidget* pairWith(QWidget* field, QToolButton* button)
{
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button, 0, Qt::AlignTop);
    return pair;
}

// Puts the button beside `field` in whichever form or box layout holds the field.
bool attach(QWidget* field, QToolButton* button)
{
    // A field without a parent is in no layout; the caller then still owns the button and has to
    // dispose of it.
    QWidget* parent = field ? field->parentWidget() : nullptr;
    if (!parent)
        return false;
    QList<QLayout*> layouts = parent->findChildren<QLayout*>(Qt::FindDirectChildrenOnly);
    if (parent->layout())
        layouts.prepend(parent->layout());
    // The list grows while it is walked: layouts nested in the current one are appended, once
    // each, so the size is read anew on each turn.
    for (int i = 0; i < layouts.size(); ++i) {
        QLayout* layout = layouts.at(i);
        for (QLayout* nested : layout->findChildren<QLayout*>())
            if (!layouts.contains(nested))
                layouts.append(nested);
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            int row = -1;
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            form->getWidgetPosition(field, &row, &role);
            // The row stays -1 when this form does not hold the field itself; the search then goes
            // on with the other layouts.
            if (row < 0)
                continue;
            // The cell has to be empty before setWidget() may fill it. Reusing the role found
            // keeps a field that spans both columns spanning them.
            form->removeWidget(field);
            form->setWidget(row, role, pairWith(field, button));
            return true;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            const int index = box->indexOf(field);
            if (index < 0)
                continue;
            // The stretch belongs to the layout item, so it is read before the item goes. Deleting
            // what takeAt() returns frees that item only, not the field, which pairWith() then
            // moves into the container.
            const int stretch = box->stretch(index);
            delete box->takeAt(index);
            box->insertWidget(index, pairWith(field, button), stretch);
            return true;
        }
    }
    return false;
}

} // namespace

void addPickListButtons(CBComicEditWindow& window)
{
    for (int tag = 1; tag <= 23; ++tag) {
        const auto button = ComicLists::pickListButton(tag);
        if (!button)
            continue;
        QWidget* field = nullptr;
        if (!button->fieldKey.isEmpty())
            field = window.control(button->fieldKey);
        else if (tag == kGenreTag)
            field = window.genresView();
        else if (tag == kTagsTag)
            field = window.tagsView();
        if (!field)
            continue;
        QToolButton* made = makeButton(window, tag, button->listName);
        // The button was made as a child of the window, so one that found no place would stay
        // there loose until the window goes.
        if (!attach(field, made))
            delete made;
    }
}

PickListFieldValue pickListFieldValue(model::ObjectContext& context,
                                      const CBApplicationDelegate* metadata,
                                      const QString& fieldKey, const QString& text)
{
    PickListFieldValue named;
    // With no text or no key there is nothing to look up, and the empty result later makes
    // pickListFieldTextAfter() hand the text back unchanged.
    if (!metadata || fieldKey.isEmpty() || text.isEmpty())
        return named;
    named.entity = PickListValues::entityForKey(*metadata, QStringLiteral("CBComic"), fieldKey);
    if (named.entity.isEmpty())
        return named;
    model::FetchRequest request;
    request.entityName = named.entity;
    request.predicate = model::Predicate::parse(u"DisplayName == %@", {model::Value(text)});
    // One match is enough: if several values share the display name, the first one fetched stands
    // for the text.
    request.limit = 1;
    const model::FetchResult found = context.fetch(request);
    // Without a match the number stays unset though the entity is filled, so the number alone
    // tells whether the text named a value.
    if (!found.objects.empty()) {
        if (const auto* item = dynamic_cast<const model::CBItem*>(found.objects.front()))
            named.uniqueID = item->uniqueID();
    }
    return named;
}

QString pickListFieldTextAfter(model::ObjectContext& context, const PickListFieldValue& before,
                               const QString& text)
{
    // For example, "Horror" found as number 7 and renamed to "Terror" in the manager gives
    // "Terror"; deleted, it gives an empty text; a text that matched no value comes back as typed.
    if (!before.uniqueID)
        return text;
    model::FetchRequest request;
    request.entityName = before.entity;
    request.predicate =
        model::Predicate::parse(u"UniqueID == %@", {model::Value(*before.uniqueID)});
    request.limit = 1;
    const model::FetchResult found = context.fetch(request);
    // An object marked as deleted counts as gone even if the fetch still returns it.
    if (found.objects.empty() || found.objects.front()->isDeleted())
        return QString();
    return found.objects.front()->valueForKey(u"DisplayName").toString();
}

} // namespace cv
