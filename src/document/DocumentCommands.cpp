#include "document/DocumentCommands.h"

#include <QHash>

#include <functional>

namespace cv::document
{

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

bool DocumentCommands::run(const QString& action)
{
    using Command = std::function<void(DocumentCommands&)>;
    static const QHash<QString, Command> commands = {
        {QStringLiteral("editItem"), [](auto& c) { c.m_editing.editSelectedRootItems(); }},
        {QStringLiteral("editItems"), [](auto& c) { c.m_editing.editSelectedRootItems(); }},
        {QStringLiteral("tableMenuEditItem"), [](auto& c) { c.m_editing.editSelectedRootItems(); }},
        {QStringLiteral("tableMenuEditMultipleItems"),
         [](auto& c) { c.m_editing.editSelectedRootItems(); }},
        {QStringLiteral("editSelectedRootItems"),
         [](auto& c) { c.m_editing.editSelectedRootItems(); }},
        {QStringLiteral("removeItem"), [](auto& c) { c.m_removal.removeSelectedRootItems(); }},
        {QStringLiteral("tableMenuRemoveItems"),
         [](auto& c) { c.m_removal.removeSelectedRootItems(); }},
        {QStringLiteral("duplicateItem"), [](auto& c) { c.m_duplication.duplicateItem(); }},
        {QStringLiteral("tableMenuDuplicateItem"),
         [](auto& c) { c.m_duplication.duplicateItem(); }},
        {QStringLiteral("tableMenuMoveToWish"), [](auto& c) { c.m_statusMoves.moveToWish(); }},
        {QStringLiteral("tableMenuMoveToCollection"),
         [](auto& c) { c.m_statusMoves.moveToCollection(); }},
        {QStringLiteral("updateItemAutomatically"),
         [](auto& c) { c.m_updateAndLink.updateSelectedRootItems(); }},
        {QStringLiteral("tableMenuUpdateItems"),
         [](auto& c) { c.m_updateAndLink.updateSelectedRootItems(); }},
        {QStringLiteral("linkItems"), [](auto& c) { c.m_updateAndLink.linkSelectedRootItems(); }},
        {QStringLiteral("tableMenuLinkItems"),
         [](auto& c) { c.m_updateAndLink.linkSelectedRootItems(); }},
        {QStringLiteral("linkAllItems"), [](auto& c) { c.m_updateAndLink.linkAllRootItems(); }},
        {QStringLiteral("unlinkItems"), [](auto& c) { c.m_unlinking.unlinkSelectedRootItems(); }},
        {QStringLiteral("tableMenuUnlinkItems"),
         [](auto& c) { c.m_unlinking.unlinkSelectedRootItems(); }},
        {QStringLiteral("submitToOstrel"), [](auto& c) { c.m_submit.submitToOstrel(); }},
        {QStringLiteral("loanItem"), [](auto& c) { c.m_loans.loanItem(); }},
        {QStringLiteral("returnItem"), [](auto& c) { c.m_loans.returnItem(); }},
    };
    const auto it = commands.constFind(action);
    if (it == commands.constEnd())
        return false;
    (*it)(*this);
    return true;
}

} // namespace cv::document
