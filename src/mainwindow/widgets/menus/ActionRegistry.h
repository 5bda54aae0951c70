#pragma once

#include "mainwindow/menus/ContextMenuValidation.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace cv::mainwindow
{

// The document window's commands, one per action name. Menus, context menus and the toolbar
// show the registry's actions, or actions the menu filler makes for the stored sets; either way a
// command is carried out by the handler registered under its name, which is told the action that
// was chosen (for its represented object, tag or title).
class ActionRegistry : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QAction* sender)>;
    using Validator =
        std::function<ContextMenuItemState(const QString& name, const QString& title)>;

    explicit ActionRegistry(QObject* parent = nullptr);

    // The action named `name`, made on first use with `text` (the name when empty). Owned by the
    // registry; triggering it runs the name's handler.
    QAction* action(const QString& name, const QString& text = {});
    // The action already made under `name`; nullptr when there is none.
    QAction* find(const QString& name) const;
    // The names of every action made, in no particular order.
    QStringList names() const { return m_actions.keys(); }

    // Makes `action` send the command `name`: the filler's actions join the registry this way.
    void bind(QAction* action, const QString& name);
    // The name an action sends; empty for one that sends none.
    static QString nameOf(const QAction* action);

    void setHandler(const QString& name, Handler handler);
    // Runs the handler of `name` for `sender`; nothing when there is none.
    void dispatch(const QString& name, QAction* sender);
    // A handler for `name` is set.
    bool hasHandler(const QString& name) const { return bool(m_handlers.value(name)); }

    // Applies `validator` to every registry action.
    void validateAll(const Validator& validator);
    // Applies `validator` to the actions of `menu` and its submenus that send a command.
    static void validateMenu(QMenu* menu, const Validator& validator);
    // Validates `menu` with `validator` each time just before it shows.
    static void validateBeforeShowing(QMenu* menu, Validator validator);

private:
    static void apply(QAction* action, const Validator& validator);

    QHash<QString, QAction*> m_actions;
    QHash<QString, Handler> m_handlers;
};

} // namespace cv::mainwindow
