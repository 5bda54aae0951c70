#pragma once

#include "app/wiring/AddRunTarget.h"
#include "app/wiring/UserOnlineSettings.h"
#include "document/BarcodeIntake.h"
#include "document/BarcodeRouter.h"
#include "document/OnlineItemAdder.h"
#include "document/OwnedBarcodeLookup.h"
#include "foundation/QtScheduler.h"
#include "model/core/ObserverHandle.h"
#include "online/CBAddController.h"
#include "online/CBSearchResult.h"
#include "online/DocumentAddTarget.h"
#include "online/OnlineEnvironment.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cv
{
class AddWindow;
class AddWindowHost;
class Alerts;
class CBApplicationDelegate;
class CBTemplateManager;
class UrlOpener;
} // namespace cv

namespace cv::model
{
class Context;
class NotificationCenter;
} // namespace cv::model

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::model
{
class CBComic;
}

namespace cv::document
{
class AddAsTPBRun;
}

namespace cv::app
{

// The add window of one document window: the "Add Comics" command runs it, and scanned barcodes
// reach it through the barcode intake (a code of an owned comic finds it in the list instead).
// What a run added is saved when the window closes and the lists show it.
class WindowAddWindow final : public QObject,
                              private document::BarcodeRouter,
                              private document::OwnedBarcodeLookup
{
    Q_OBJECT
public:
    struct Services {
        model::Context& context;
        const CBApplicationDelegate& metadata;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        Alerts& alerts;
        UrlOpener& urlOpener;
        mainwindow::DocumentLists& lists;
        QWidget* mainWindow;
        QString supportFolder;
        // The current preview variant of the results.
        CBTemplateManager& templates;
        // Writes the database's changes; a failure is shown to the user.
        std::function<void()> save;
        // Whether the document's edit window is open, and hands it scanned codes.
        std::function<bool()> isEditWindowOpen;
        std::function<void(const QStringList&)> sendToEditWindow;
        // Opens the edit window on the list's selection.
        std::function<void()> editSelection;
        // Whether the loan manager is open, and hands it scanned codes.
        std::function<bool()> isLoanManagerOpen = [] { return false; };
        std::function<void(const QStringList&)> sendToLoanManager = {};
    };

    explicit WindowAddWindow(Services services, QObject* parent = nullptr);
    ~WindowAddWindow() override;

    // Runs the add window modally; once it closes, the document is saved and the lists reload.
    void run();
    // The online database's network and settings, which the link window shares.
    OnlineEnvironment& environment() { return m_environment; }
    // Where scanned codes enter.
    document::BarcodeIntake& barcodes() { return m_intake; }
    // The window's host; made on first use.
    AddWindowHost& host();

    // The collection's series titles, sorted, each once.
    QStringList ownSeriesTitles() const;

    // The add-as-paperback option: the window's paperback button switches it on and adds the
    // checked issues; at the end of the run the comics it added are noted in `run` and
    // `mergeRun` merges them, answering whether it did. `run` must outlive this.
    void setPaperbackRun(document::AddAsTPBRun* run, std::function<bool()> mergeRun);
    // The add window for the edit window's paperback, without the paperback button: it closes
    // once a run added issues and answers those comics (none when it closed without adding).
    std::vector<model::CBComic*> runForPaperbackIssues();

signals:
    // The window was made (on first use); others may add their controls to it.
    void windowMade(cv::AddWindow& window);

private:
    void prepareWindow();
    void refreshOwnedSeries();
    // The title tab completes from the series the collection holds now.
    void refreshOwnSeriesTitles();
    void addAsPaperback();
    void runEnded(const std::vector<model::CBComic*>& added);
    void runFinished(bool openEditWindow);
    // The quick-fill sheet before an add, unless the user switched it off; false when the user
    // did not confirm it (the add does not go ahead).
    bool runQuickFill();
    // Where the quick-fill sheet opens: the top left corner of its frame of `frameSize`.
    static QPoint quickFillPosition(const QSize& frameSize);
    void selectAddedComics();
    bool isModalWindowRunning() const override;
    bool isEditWindowOpen() const override;
    void sendToEditWindow(const QStringList& barcodes) override;
    bool isLoanManagerOpen() const override { return m_services.isLoanManagerOpen(); }
    void sendToLoanManager(const QStringList& barcodes) override
    {
        if (m_services.sendToLoanManager)
            m_services.sendToLoanManager(barcodes);
    }
    void sendToAddWindow(const QStringList& barcodes) override;
    void runAddWindow() override { run(); }
    void beep() override;

    bool ownsItemWithBarcode(const QString& barcode) const override;
    void showOwnedItem(const QString& barcode) override;

    Services m_services;
    QNetworkAccessManager m_network;
    UserOnlineSettings m_settings;
    OnlineEnvironment m_environment;
    SearchResultServices m_searchServices;
    document::OnlineItemAdder m_adder;
    DocumentAddTarget m_target;
    AddRunTarget m_runTarget;
    CBAddController m_pipeline;
    std::unique_ptr<AddWindowHost> m_host;
    // Saved changes to series keep the title tab's completions current while the window lives.
    model::ObserverHandle m_seriesChanges;
    QtScheduler m_scheduler;
    document::AddAsTPBRun* m_paperbackRun = nullptr;
    std::function<bool()> m_mergeRun;
    // While the edit window's paperback add runs: the issues its runs added.
    std::optional<std::vector<model::CBComic*>> m_issuesForEditWindow;
    // A run asked for the edit window: it opens once the add window has closed.
    bool m_editAfterClose = false;
    document::BarcodeIntake m_intake; // last: its timer is cancelled before the rest goes
};

} // namespace cv::app
