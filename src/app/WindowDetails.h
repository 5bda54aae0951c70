#pragma once

#include "app/WindowStatistics.h"
#include "folders/CBTemplateManager.h"
#include "folders/DetailsLinkHandler.h"
#include "foundation/QtScheduler.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QModelIndex;
class QTabBar;

namespace cv
{
class CBApplicationDelegate;
class CBFolder;
class DetailsPane;
class DetailsView;
struct DetailsSubject;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::model
{
class CBCollectible;
class Context;
class Reflectable;
} // namespace cv::model

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

// The detail area of a document window: the selected item's details page, rendered with the
// chosen view template, and the statistics of one field, under a Details/Statistics tab bar. The
// page follows the list's selection (a story shows its comic's page); links go through the link
// policy, and only opening web or mail addresses and the item's own files is carried out here. Made
// once the window's lists are bound; the window keeps it as a document part.
class WindowDetails final : public QObject, private DetailsLinkHandler
{
    Q_OBJECT
public:
    struct Services {
        model::Context& context;
        const CBApplicationDelegate& registry;
        document::UserDefaults& defaults;
        // The application's "Templates" folder.
        QString templateFolder;
        // Opens an address outside the program (web, mail, local files).
        std::function<void(const QUrl&)> openUrl;
    };

    // With `useWebEngine` (and a build that has it) the page shows in a web engine, otherwise in
    // a text browser.
    WindowDetails(mainwindow::CBLayoutWindowController& window, Services services,
                  bool useWebEngine);
    ~WindowDetails() override;

    DetailsPane& pane() const { return *m_pane; }
    QTabBar* tabBar() const { return m_tabs; }
    WindowStatistics& statistics() const { return *m_statistics; }
    // The statistics are the face shown.
    bool showsStatistics() const;
    const CBTemplateManager& templates() const { return m_templates; }
    // The link window's previews choose their variant here.
    CBTemplateManager& templates() { return m_templates; }

    // The item the page shows; nullptr when none.
    model::CBCollectible* currentCollectible() const { return m_current; }
    // Shows the page of the list's current selection again (after a change to the item).
    void refresh();
    // Shows the details of the list's row `index` (a cover view asked).
    void showDetailsOf(const QModelIndex& index);
    // A view asks for the Details (0) or Statistics (1) face; ignored while a KeptTab lives.
    void requestTab(int tab);

    // While one lives, the detail area keeps its face: the list selects its rows again after a
    // rebuild, which is not the user choosing an item.
    class KeptTab
    {
    public:
        explicit KeptTab(WindowDetails& details)
            : m_details(details)
            , m_wasKept(std::exchange(details.m_tabKept, true))
        {
        }
        ~KeptTab() { m_details.m_tabKept = m_wasKept; }
        KeptTab(const KeptTab&) = delete;
        KeptTab& operator=(const KeptTab&) = delete;

    private:
        WindowDetails& m_details;
        bool m_wasKept;
    };

private:
    LinkContext linkContext() const override;
    void performLinkAction(const LinkDecision& decision) override;

    void selectionChanged();
    void showDetailsFor(model::Reflectable* object);
    DetailsSubject subjectFor(model::Reflectable* object);
    void makeStatistics();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    QtScheduler m_scheduler;
    CBTemplateManager m_templates;
    QPointer<QWidget> m_container;
    DetailsPane* m_pane = nullptr;
    QTabBar* m_tabs = nullptr;
    std::unique_ptr<WindowStatistics> m_statistics;
    bool m_tabKept = false;
    model::CBCollectible* m_current = nullptr;
};

} // namespace cv::app
