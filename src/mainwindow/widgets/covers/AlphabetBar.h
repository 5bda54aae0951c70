#pragma once

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QMenu;

namespace cv
{

class AlphabetBarSettings;
class CBLinkLabel;

// The row of letter links ("All", "#", "A" to "Z") above the folder and item area. Choosing a
// letter narrows the items to those whose first letter, in the field chosen from the bar's menu
// (its context menu), is that letter; letters without items are pale and do not react. The
// rules live in AlphabetModel; this widget only lays the labels out and reports choices. The
// owner reloads its folders and items on `selectionChanged` and then hands the bar the new
// items' first letters.
class AlphabetBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 26;

    // `settings` must outlive the bar.
    explicit AlphabetBar(AlphabetBarSettings& settings, QWidget* parent = nullptr);
    ~AlphabetBar() override;

    // 0 for all items, '#' for items not beginning with a letter, else the chosen capital letter.
    int selection() const { return m_selection; }

    // The first letters of the items on offer, one text per item ("S;B" for two values).
    void setFirstLetters(const QStringList& firstLetterTexts);
    const QSet<QString>& availableLabels() const { return m_available; }

    // The 28 labels in bar order, and the one whose selection value is `tag`.
    const QList<CBLinkLabel*>& labels() const { return m_labels; }
    CBLinkLabel* label(int tag) const;

    QMenu* fieldMenu() const { return m_fieldMenu; }
    // Adds a field to the menu, after a separator when asked; ticked when it is the stored field.
    // A field without a display name (the key is unknown) is not added.
    void addFieldMenuItem(const QString& columnKey, const QString& displayName,
                          bool addSeparator = false);

    // Shows the bar when hidden and hides it when shown, and stores the choice. Hiding it while a
    // letter is chosen lifts the restriction.
    void toggleShown();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The restriction changed (a letter was clicked, the field changed, or the bar was hidden
    // while a letter was chosen): the owner reloads its folders and items.
    void selectionChanged(int selection);
    void fieldChanged(const QString& columnKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void restyle();
    void relayout();
    void choose(int selection);
    void changeField(QAction* item);

    AlphabetBarSettings& m_settings;
    QList<CBLinkLabel*> m_labels;
    QSet<QString> m_available;
    int m_selection = 0;
    QMenu* m_fieldMenu;
};

} // namespace cv
