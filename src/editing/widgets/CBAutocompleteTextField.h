#pragma once

#include <QLineEdit>
#include <QPointer>

class QCompleter;
class QStringListModel;

namespace cv
{

class CBEditableTableView;
class CompletionSource;

// The cell editor of the edit tables: it opens the list of known values as soon as editing
// starts and, in filter mode, again after every typed character. Return or Tab ends the edit
// without inserting anything; inside a CBEditableTableView the table then moves on to the next
// editable column. In filter mode browsing the list leaves the typed text alone and only a
// candidate picked with Return, Tab or the mouse is inserted; otherwise the highlighted candidate
// is put in as the user moves through the list.
class CBAutocompleteTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CBAutocompleteTextField(bool filter, QWidget* parent = nullptr);
    ~CBAutocompleteTextField() override;

    bool shouldTypeFilter() const { return m_filter; }
    void setShouldTypeFilter(bool filter) { m_filter = filter; }

    // The candidates' owner; not owned, may be null (no list).
    void setCompletionSource(const CompletionSource* source) { m_source = source; }

    // The text the cell had when editing began, for owners that restore it on Escape.
    QString oldText() const { return m_oldText; }
    void setOldText(const QString& text) { m_oldText = text; }

    // Opens the list for the text as it stands; closes it when there is no candidate.
    void showCompletions();
    QCompleter* completer() const { return m_completer; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CBEditableTableView* table() const;
    void endEditing();

    bool m_filter;
    bool m_wasKeyDown = false;
    QString m_oldText;
    const CompletionSource* m_source = nullptr;
    QCompleter* m_completer;
    QStringListModel* m_candidates;
};

} // namespace cv
