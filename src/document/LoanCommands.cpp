/*
 * Lends the item shown in the details view, or takes it back. Both commands switch undo
 * registration on, open one undo group, change the loan and then run the loan editor on it.
 * finish() closes that group, rolls it back when the editor answered 0, and saves and refreshes in
 * either case. A new loan and its item are tied both ways, through "LastLoan" on the item and
 * "CollectibleHistory" on the loan, and returnItem() later finds the loan through "LastLoan".
 */
#include "document/LoanCommands.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBLoan.h"
#include "model/store/Context.h"

namespace cv::document
{

namespace
{

model::Value objectValue(model::Object* object)
{
    return model::Value(static_cast<model::Reflectable*>(object));
}

} // namespace

LoanCommands::LoanCommands(DocumentPort& document, MainWindowPort& window, LoanEditor& editor,
                           Clock now)
    : m_document(document)
    , m_window(window)
    , m_editor(editor)
    , m_now(std::move(now))
{
}

model::CBLoan* LoanCommands::loanItem()
{
    model::CBCollectible* item = m_window.currentSelectedCollectible();
    if (!item)
        return nullptr;
    DocumentUndo& undo = m_document.undo();
    undo.setRegistrationEnabled(true);
    undo.beginGroup();

    auto* loan = dynamic_cast<model::CBLoan*>(m_document.context().insertNewObject(u"Loan"));
    // The group is already open and finish() is not reached on this path, so both undo steps are
    // closed here by hand.
    if (!loan) {
        undo.endGroup();
        undo.setRegistrationEnabled(false);
        return nullptr;
    }
    // An id of 0 counts as none; a number the loan already has is kept.
    if (loan->uniqueID() == 0)
        loan->autoSetUniqueID();
    // The clock is read once, so the two dates differ by exactly the loan period: 14 days give 14
    // * 86400 = 1209600 seconds.
    const QDateTime now = m_now();
    const qint64 days = documentSetting(m_document, QString::fromLatin1(kLoanDaysKey)).toLongLong();
    loan->setLoanDate(now);
    loan->setDueDate(now.addSecs(days * kSecondsPerDay));
    // The title as the list shows it ("Series #2 Story"), not the bare story title.
    loan->setValueForKey(u"Title", item->valueForKey(u"outlineTitle").isNil()
                                       ? model::Value(item->outlineTitle())
                                       : item->valueForKey(u"outlineTitle"));
    item->setValueForKey(u"LastLoan", objectValue(loan));
    loan->setValueForKey(u"CollectibleHistory", objectValue(item));

    const int code = m_editor.run(*loan);
    // After a cancel the insertion has been undone, so the loan must not be handed to the caller.
    return finish(code, *loan) ? loan : nullptr;
}

bool LoanCommands::returnItem()
{
    model::CBCollectible* item = m_window.currentSelectedCollectible();
    if (!item)
        return false;
    auto* loan = dynamic_cast<model::CBLoan*>(item->valueForKey(u"LastLoan").toObject());
    if (!loan)
        return false;
    DocumentUndo& undo = m_document.undo();
    undo.setRegistrationEnabled(true);
    undo.beginGroup();
    // A loan that already has a valid return date keeps it, and the editor simply opens on it.
    if (!loan->ReturnDate().isValid())
        loan->returnLoan();
    const int code = m_editor.run(*loan);
    return finish(code, *loan);
}

bool LoanCommands::finish(int returnCode, model::CBLoan& loan)
{
    DocumentUndo& undo = m_document.undo();
    // Only 0 means Cancel; every other code keeps the changes. Whether the loan is returned is
    // judged after the editor has run, so the state the user left there counts.
    const bool kept = returnCode != 0;
    // Inside the group, so that one undo takes back the whole command.
    if (kept && loan.isReturned())
        loan.setValueForKey(u"CollectibleLast", model::Value());
    undo.endGroup();
    // The group has to be closed before it can be undone as a whole, and registration goes off
    // only after that.
    if (!kept)
        undo.undoLastGroup();
    undo.setRegistrationEnabled(false);
    saveDocumentOrTell(m_document, QStringLiteral("The change to the loan is not saved yet."));
    m_window.refreshDetails();
    m_window.reloadOutlineView();
    return kept;
}

} // namespace cv::document
