/*
 * Keeps one action per name and sends each trigger to the handler set under that name. A bound
 * action carries its name in a dynamic property, and its triggered signal leads to dispatch(),
 * which looks the handler up at that moment, so handlers can be set or replaced after the actions
 * exist. Validation runs the other way: the name is read back from the action, a validator answers
 * a state, and apply() writes that state to the action.
 */
#include "mainwindow/widgets/menus/ActionRegistry.h"

#include <QAction>
#include <QMenu>

namespace cv::mainwindow
{

namespace
{

constexpr char kNameProperty[] = "cvActionName";

} // namespace

ActionRegistry::ActionRegistry(QObject* parent)
    : QObject(parent)
{
}

QAction* ActionRegistry::action(const QString& name, const QString& text)
{
    // `text` counts on the first call only; a later call with another text gets the action with
    // its first title.
    if (QAction* existing = m_actions.value(name))
        return existing;
    auto* made = new QAction(text.isEmpty() ? name : text, this);
    made->setObjectName(name);
    bind(made, name);
    m_actions.insert(name, made);
    return made;
}

QAction* ActionRegistry::find(const QString& name) const
{
    return m_actions.value(name);
}

void ActionRegistry::bind(QAction* action, const QString& name)
{
    action->setProperty(kNameProperty, name);
    // The registry may go before a menu that still holds the action; the connection goes with
    // it, so a late trigger reaches nothing.
    connect(action, &QAction::triggered, this, [this, action, name] { dispatch(name, action); });
}

QString ActionRegistry::nameOf(const QAction* action)
{
    return action ? action->property(kNameProperty).toString() : QString();
}

void ActionRegistry::setHandler(const QString& name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

void ActionRegistry::dispatch(const QString& name, QAction* sender)
{
    const auto handler = m_handlers.constFind(name);
    // A name can hold an empty handler, and calling an empty std::function would throw.
    if (handler != m_handlers.constEnd() && *handler)
        (*handler)(sender);
}

void ActionRegistry::apply(QAction* action, const Validator& validator)
{
    const QString name = nameOf(action);
    // Separators and items without a command have no name and keep their state.
    if (name.isEmpty())
        return;
    const ContextMenuItemState state = validator(name, action->text());
    action->setEnabled(state.enabled);
    // An unset `hidden` or `checked` leaves that side of the action as it was, while `hidden` set
    // to false shows it again.
    if (state.hidden)
        action->setVisible(!*state.hidden);
    if (state.checked) {
        action->setCheckable(true);
        action->setChecked(*state.checked);
    }
}

void ActionRegistry::validateAll(const Validator& validator)
{
    for (QAction* action : std::as_const(m_actions))
        apply(action, validator);
}

void ActionRegistry::validateMenu(QMenu* menu, const Validator& validator)
{
    for (QAction* action : menu->actions()) {
        // The item that opens a submenu is not validated itself, only what the submenu holds.
        if (QMenu* submenu = action->menu())
            validateMenu(submenu, validator);
        else
            apply(action, validator);
    }
}

void ActionRegistry::validateBeforeShowing(QMenu* menu, Validator validator)
{
    connect(menu, &QMenu::aboutToShow, menu,
            [menu, validator = std::move(validator)] { validateMenu(menu, validator); });
}

} // namespace cv::mainwindow

#include "moc_ActionRegistry.cpp"
