#pragma once

#include "online/ResultPreview.h"
#include "ui/CBWindowController.h"

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolBar;

namespace cv
{

class AddWindowPresenter;
class CBSearchComic;
class CBTemplateManager;
class CBTemplateSubItem;
class SearchTabPage;

namespace document
{
class UserDefaults;
}

// The add window: a toolbar of five tab buttons over the tab pages, a progress line for adding,
// and the window's size and place as the user left them (1290 x 600 the first time). Closing
// stores the tabs' queues through the presenter.
class AddWindow : public CBWindowController
{
    Q_OBJECT

public:
    static constexpr char kGeometryKey[] = "kAddWindowGeometry";
    static constexpr int kDefaultWidth = 1290;
    static constexpr int kDefaultHeight = 600;

    // Both must outlive the window.
    AddWindow(AddWindowPresenter& presenter, document::UserDefaults& defaults,
              QWidget* parent = nullptr);
    ~AddWindow() override;

    QToolBar* tabBar() const { return m_toolBar; }
    QAction* tabAction(int index) const { return m_tabActions.at(static_cast<size_t>(index)); }
    SearchTabPage* page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    SearchTabPage* currentPage() const;
    QStackedWidget* stack() const { return m_stack; }
    QLabel* progressLabel() const { return m_progressLabel; }
    // The new-releases tab's "Pull List" / "In Database" / "All New Releases" choice.
    QComboBox* newReleasesChoice() const { return m_newReleasesChoice; }

    // The window's title for a tab: the two search tabs share one.
    static QString tabTitle(int index);
    // Whether the pages offer adding the checked issues as one paperback; off while the window
    // collects the issues of a paperback that is being edited.
    void setAddAsPaperbackEnabled(bool enabled);

    void setPreviewTemplate(const ResultPreview::Template& style);
    // The registry's current preview variant; none leaves the plain preview.
    void setPreviewTemplate(const CBTemplateSubItem* variant);
    // The template registry the previews are styled from and their context menus offer: its
    // preview variant (or the first installed one when the stored choice is not installed)
    // styles every page. Not owned; must outlive the window.
    void setTemplates(CBTemplateManager& templates);

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    void showTab(int index);
    void chooseInDatabaseFilter(int mode);
    void addNewReleasesChoice();
    void showProgress();
    void submitEntry(int tab, const QString& text);
    void offerMissingReport(CBSearchComic* search);

    AddWindowPresenter& m_presenter;
    document::UserDefaults& m_defaults;
    QToolBar* m_toolBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_newReleasesChoice = nullptr;
    std::array<QAction*, 5> m_tabActions{};
    std::array<SearchTabPage*, 5> m_pages{};
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    bool m_closed = false;
};

} // namespace cv
