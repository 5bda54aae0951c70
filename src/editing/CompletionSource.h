#pragma once

#include <QString>
#include <QStringList>

namespace cv
{

// Where an autocompleting control gets its candidates: the owner of the control (a table's
// column, the title field's history) knows them; the control only shows them.
class CompletionSource
{
public:
    virtual ~CompletionSource() = default;
    // The candidates for the text typed so far, in the order they are offered.
    virtual QStringList completions(const QString& partial) const = 0;
};

// A fixed list: the entries that start with the typed text, ignoring case, in list order.
class StringListCompletionSource final : public CompletionSource
{
public:
    explicit StringListCompletionSource(QStringList entries = {})
        : m_entries(std::move(entries))
    {
    }
    void setEntries(QStringList entries) { m_entries = std::move(entries); }
    QStringList completions(const QString& partial) const override;

private:
    QStringList m_entries;
};

// The typing rules of the autocompleting controls.
namespace AutocompleteRules
{
// Whether a key typed in filter mode opens the list again: not the arrows, the two deletes,
// Enter, nor the completion key itself.
bool reopensList(int qtKey);
// The combo box makes a text of exactly one character upper case (the first letter of a title).
QString comboText(const QString& text);
} // namespace AutocompleteRules

} // namespace cv
