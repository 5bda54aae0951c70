/*
 * Builds the command objects of one database window and runs them by action name. A fixed table
 * maps each name to a small function that picks a command object through its accessor and calls
 * one method on it. run() looks a name up there and actionNames() lists the same table's keys, so
 * the names offered and the names accepted cannot drift apart. The TPB merge objects have no name
 * in the table and are reached through their accessors instead.
 */
#include "document/DocumentCommands.h"

#include <QHash>

#include <functional>

namespace cv::document
{

// The window set is passed by value but holds references, so the commands are given the caller's
// own windows. Only the TPB merge receives the metadata, which is null by default. Members are
// built in the order the class declares them, whatever the order of this list.
DocumentCommands::DocumentCommands(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                                   CommandWindowSet windows, const CBApplicationDelegate* metadata)
    : m_editing(document, window, windows.editSheet)
    , m_removal(document, window, alerts)
    , m_duplication(document, window)
    , m_statusMoves(document, window)
    , m_updateAndLink(document, window, alerts, windows.online)
    , m_unlinking(document, window)
    , m_tpbMerge(document, window, alerts, metadata)
    , m_submit(window, windows.online)
    , m_loans(document, window, windows.loanEditor)
{
}

namespace
{

using Command = std::function<void(DocumentCommands&)>;

// Built once, on the first call, and shared by all instances: the functions capture nothing and
// are handed the object to act on. Several names may lead to one method, as the five edit names
// do. A new command needs only an entry here to be both listed and runnable.
const QHash<QString, Command>& commandTable()
{
    static const QHash<QString, Command> commands = {
        {QStringLiteral("editItem"),
         [](DocumentCommands& c) { c.editing().editSelectedRootItems(); }},
        {QStringLiteral("editItems"),
         [](DocumentCommands& c) { c.editing().editSelectedRootItems(); }},
        {QStringLiteral("tableMenuEditItem"),
         [](DocumentCommands& c) { c.editing().editSelectedRootItems(); }},
        {QStringLiteral("tableMenuEditMultipleItems"),
         [](DocumentCommands& c) { c.editing().editSelectedRootItems(); }},
        {QStringLiteral("editSelectedRootItems"),
         [](DocumentCommands& c) { c.editing().editSelectedRootItems(); }},
        {QStringLiteral("removeItem"),
         [](DocumentCommands& c) { c.removal().removeSelectedRootItems(); }},
        {QStringLiteral("tableMenuRemoveItems"),
         [](DocumentCommands& c) { c.removal().removeSelectedRootItems(); }},
        {QStringLiteral("duplicateItem"),
         [](DocumentCommands& c) { c.duplication().duplicateItem(); }},
        {QStringLiteral("tableMenuDuplicateItem"),
         [](DocumentCommands& c) { c.duplication().duplicateItem(); }},
        {QStringLiteral("tableMenuMoveToWish"),
         [](DocumentCommands& c) { c.statusMoves().moveToWish(); }},
        {QStringLiteral("tableMenuMoveToCollection"),
         [](DocumentCommands& c) { c.statusMoves().moveToCollection(); }},
        {QStringLiteral("updateItemAutomatically"),
         [](DocumentCommands& c) { c.updateAndLink().updateSelectedRootItems(); }},
        {QStringLiteral("tableMenuUpdateItems"),
         [](DocumentCommands& c) { c.updateAndLink().updateSelectedRootItems(); }},
        {QStringLiteral("linkItems"),
         [](DocumentCommands& c) { c.updateAndLink().linkSelectedRootItems(); }},
        {QStringLiteral("tableMenuLinkItems"),
         [](DocumentCommands& c) { c.updateAndLink().linkSelectedRootItems(); }},
        {QStringLiteral("linkAllItems"),
         [](DocumentCommands& c) { c.updateAndLink().linkAllRootItems(); }},
        {QStringLiteral("unlinkItems"),
         [](DocumentCommands& c) { c.unlinking().unlinkSelectedRootItems(); }},
        {QStringLiteral("tableMenuUnlinkItems"),
         [](DocumentCommands& c) { c.unlinking().unlinkSelectedRootItems(); }},
        {QStringLiteral("submitToOstrel"),
         [](DocumentCommands& c) { c.submit().submitToOstrel(); }},
        {QStringLiteral("loanItem"), [](DocumentCommands& c) { c.loans().loanItem(); }},
        {QStringLiteral("returnItem"), [](DocumentCommands& c) { c.loans().returnItem(); }},
    };
    return commands;
}

} // namespace

QStringList DocumentCommands::actionNames()
{
    // QHash keeps no order, so the names come out in an arbitrary one.
    return commandTable().keys();
}

bool DocumentCommands::run(const QString& action)
{
    const auto it = commandTable().constFind(action);
    if (it == commandTable().constEnd())
        return false;
    (*it)(*this);
    // True means that the name was known and its command was called; the command's own outcome is
    // not reported.
    return true;
}

} // namespace cv::document
