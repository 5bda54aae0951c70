#pragma once

#include <QDateTime>

#include <functional>

namespace cv::model
{
class CBLoan;
}

namespace cv::document
{

class DocumentPort;
class LoanEditor;
class MainWindowPort;

// Lend and Return on the item the details view shows. Each is one undo group: a cancelled loan
// editor undoes it and leaves neither an undo nor a redo step.
class LoanCommands
{
public:
    static constexpr char kLoanDaysKey[] = "kPreferencesLoansNrDays";
    static constexpr qint64 kSecondsPerDay = 86400;

    using Clock = std::function<QDateTime()>;

    LoanCommands(DocumentPort& document, MainWindowPort& window, LoanEditor& editor,
                 Clock now = &QDateTime::currentDateTimeUtc);

    // A new loan of the shown item, due after the database's number of loan days; nullptr when
    // no item is shown or the editor was cancelled.
    model::CBLoan* loanItem();
    // Returns the shown item's current loan; false when there is none or the editor was
    // cancelled (the loan is then open again).
    bool returnItem();

private:
    // Ends the command's undo group: undone on Cancel; then saves and refreshes.
    bool finish(int returnCode, model::CBLoan& loan);

    DocumentPort& m_document;
    MainWindowPort& m_window;
    LoanEditor& m_editor;
    Clock m_now;
};

} // namespace cv::document
