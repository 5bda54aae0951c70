#pragma once

#include "document/CollectionStatusMoves.h"
#include "document/ItemDuplication.h"
#include "document/ItemEditing.h"
#include "document/ItemRemoval.h"
#include "document/ItemUnlinking.h"
#include "document/LoanCommands.h"
#include "document/SubmitCommand.h"
#include "document/TPBMerge.h"
#include "document/UpdateAndLink.h"

#include <QString>
#include <QStringList>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::document
{

class DocumentPort;
class EditSheet;
class LoanEditor;
class MainWindowPort;
class OnlineWindows;

// The windows of other parts of the program that the item commands open.
struct CommandWindowSet {
    EditSheet& editSheet;
    OnlineWindows& online;
    LoanEditor& loanEditor;
};

// The item commands of one open database, for its window to offer in menus, context menus and
// the toolbar. The window hands each command's action name to run().
class DocumentCommands
{
public:
    DocumentCommands(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                     CommandWindowSet windows, const CBApplicationDelegate* metadata = nullptr);

    // Runs the command named `action` (the main menu's and the item list's names); false for a
    // name that is not an item command.
    bool run(const QString& action);
    // Every action name run() knows, for the window to route to it.
    static QStringList actionNames();

    ItemEditing& editing() { return m_editing; }
    ItemRemoval& removal() { return m_removal; }
    ItemDuplication& duplication() { return m_duplication; }
    CollectionStatusMoves& statusMoves() { return m_statusMoves; }
    UpdateAndLink& updateAndLink() { return m_updateAndLink; }
    ItemUnlinking& unlinking() { return m_unlinking; }
    TPBMerge& tpbMerge() { return m_tpbMerge; }
    AddAsTPBRun& addAsTPBRun() { return m_addAsTPBRun; }
    SubmitCommand& submit() { return m_submit; }
    LoanCommands& loans() { return m_loans; }

private:
    ItemEditing m_editing;
    ItemRemoval m_removal;
    ItemDuplication m_duplication;
    CollectionStatusMoves m_statusMoves;
    UpdateAndLink m_updateAndLink;
    ItemUnlinking m_unlinking;
    TPBMerge m_tpbMerge;
    AddAsTPBRun m_addAsTPBRun;
    SubmitCommand m_submit;
    LoanCommands m_loans;
};

} // namespace cv::document
