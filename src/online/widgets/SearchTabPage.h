#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "online/ResultPreview.h"

#include <memory>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QCompleter;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace cv
{

class CBOutlineView;
class CBSearchResult;
class CBTemplateManager;
class CBTemplateSubItem;
class PullListPresenter;
class SearchTabPresenter;
class OnlineEnvironment;
class PreviewLinkHandler;
class PreviewView;
class ProgressSpinner;

namespace document
{
class UserDefaults;
}

// One page of the add window: the entry line with its button, the queue beside the result
// outline and the preview, the status line and the add buttons. It shows its tab's state and
// hands the user's actions to the tab; adding goes through the window.
class SearchTabPage : public QWidget
{
    Q_OBJECT

public:
    struct Setup {
        QString entryPlaceholder; // empty: the page has no entry line
        QString buttonText;
        // The entry button searches at once and cancels a running search; the page has no
        // queue and no Search All (the title tab).
        bool searchesAtOnce = false;
        // With the queue pane collapsed the entry button searches at once (the barcode tab).
        bool searchesWhenCollapsed = false;
        // A text of a single character typed into the entry becomes upper case, the first letter
        // of a series title (the title tab).
        bool capitalisesFirstLetter = false;
    };

    // The environment fetches the preview's covers and opens its web and mail links; it must
    // outlive the page.
    SearchTabPage(SearchTabPresenter& tab, const Setup& setup, OnlineEnvironment& environment,
                  QWidget* parent = nullptr);
    ~SearchTabPage() override;

    SearchTabPresenter& tab() const { return m_tab; }
    QLineEdit* entry() const { return m_entry; }
    QPushButton* entryButton() const { return m_entryButton; }
    QTableView* queueView() const { return m_queueView; }
    CBOutlineView* outline() const { return m_outline; }
    PreviewView* preview() const { return m_preview; }
    PreviewLinkHandler* previewLinks() const { return m_linkHandler; }
    QSplitter* queueSplitter() const { return m_queueSplitter; }
    QPushButton* searchAllButton() const { return m_searchAll; }
    QPushButton* queueToggle() const { return m_queueToggle; }
    // The one add button: "Add Selected" while nothing is checked, "Add Checked" after.
    QPushButton* addSelectedButton() const { return m_addSelected; }
    // Shown only while it can be used: two or more checked rows, with the option offered.
    QPushButton* paperbackButton() const { return m_paperback; }
    // Whether adding as one paperback is offered at all (not while the window collects the
    // issues of a paperback being edited).
    void setAddAsPaperbackEnabled(bool enabled);
    // Which issues show below a series: "All", "In Database", "Not In Database".
    QComboBox* inDatabaseFilter() const { return m_inDatabaseFilter; }
    // A tab's own choice of what its list shows, placed before the in-database filter.
    void addListChoice(QWidget* choice);
    QLabel* statusLabel() const { return m_status; }
    // Turns in the status line while the tab's query is under way.
    ProgressSpinner* statusSpinner() const { return m_spinner; }

    void setQueueVisible(bool visible);
    // Whether the entry button now searches at once rather than queueing.
    bool searchesAtOnce() const;
    bool isQueueVisible() const;
    // The preview template; without one a row's details show as a plain page.
    // The preview is drawn again in the new style.
    void setPreviewTemplate(const ResultPreview::Template& style);
    void setCompletions(QCompleter* completer);
    // Shows a line in the status (the barcode tab's "Barcode already in queue").
    void showMessage(const QString& text);
    void updateButtons();

    // The pull list the outline's menu adds series to and removes them from; none hides the
    // menu. It must outlive the page.
    void setPullList(PullListPresenter* pullList) { m_pullList = pullList; }
    // The preview's context menu: the preview templates (when a template registry is set) and
    // "Find Cover Image" for the selected row. Not owned; must outlive the page.
    void setTemplates(CBTemplateManager* templates, document::UserDefaults* defaults)
    {
        m_templates = templates;
        m_defaults = defaults;
    }
    std::unique_ptr<QMenu> previewMenu();
    // The queue table's context menu: search, reset or remove the selected queries, reset all.
    std::unique_ptr<QMenu> queueMenu();
    // The queue rows the user selected, in order.
    QList<int> queueSelection() const;
    // The cover image search for the selected row; nothing without one.
    void findCoverForSelected();
    // Styles the preview with the variant, stores it as the user's choice and redraws.
    void chooseTemplate(const CBTemplateSubItem& variant);
    // The outline's context menu for a row, owned by the caller; null when the row offers none
    // (only series rows can be followed).
    std::unique_ptr<QMenu> outlineMenu(const QModelIndex& index);

signals:
    void entrySubmitted(const QString& text);
    // The user chose a preview template on this page; the other pages follow.
    void previewTemplateChosen(const cv::CBTemplateSubItem* variant);
    // The user opened or collapsed the queue pane with its toggle.
    void queueVisibilityChanged(bool visible);
    // The user chose which issues show below a series (0 all, 1 in the database, 2 not).
    void inDatabaseFilterChosen(int mode);
    // The add button: the checked rows, or the selected issue while none is checked.
    void addSelectedRequested();
    void addAsPaperbackRequested();

private:
    void updateEntryButton();
    void buildLayout(const Setup& setup);
    void connectTab();
    void showPreview(CBSearchResult* result);
    void showQueueSelection();
    void rememberExpanded();
    void restoreExpanded();
    void updateStatus();
    void updateSpinner();
    void capitaliseFirstLetter(const QString& typed);
    void sortByColumn(int column);
    void searchCover(CBSearchResult* row);
    void showCover(const QString& filePath);

    SearchTabPresenter& m_tab;
    QLineEdit* m_entry = nullptr;
    QPushButton* m_entryButton = nullptr;
    QTableView* m_queueView = nullptr;
    CBOutlineView* m_outline = nullptr;
    PreviewView* m_preview = nullptr;
    QSplitter* m_queueSplitter = nullptr;
    QPushButton* m_searchAll = nullptr;
    QPushButton* m_queueToggle = nullptr;
    bool m_searchesAtOnce = false;
    bool m_searchesWhenCollapsed = false;
    QString m_queueButtonText;
    QComboBox* m_inDatabaseFilter = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QPushButton* m_addSelected = nullptr;
    QPushButton* m_paperback = nullptr;
    bool m_addAsPaperbackEnabled = true;
    CBTemplateManager* m_templates = nullptr;
    document::UserDefaults* m_defaults = nullptr;
    QLabel* m_status = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    std::optional<ResultPreview::Template> m_template;
    OnlineEnvironment& m_environment;
    PreviewLinkHandler* m_linkHandler = nullptr;
    QSet<QString> m_expanded;
    // While rows the user had open are opened again after a reset.
    bool m_restoringExpansion = false;
    PullListPresenter* m_pullList = nullptr;
    // The direction each column was last sorted in: a click reverses it, the first sorts up.
    QHash<int, bool> m_lastSorts;
    QString m_message;
};

} // namespace cv
