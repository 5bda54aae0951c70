#pragma once

#include "exchange/CBMobileExport.h"
#include "exchange/CBServiceBrowser.h"
#include "exchange/MobileExportRecords.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class CBDocument;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class Object;
}

namespace cv::exchange
{

// The export to the mobile app, without its widgets: the target (a device found on the network
// or a folder), Replace or Update, all or the selected items; the status line and which controls
// are on; the change list of an Update with its three groups; the build on a thread of its own,
// its progress and cancel, and what a delivery records. The view renders this state and
// forwards the user's clicks.
class CBMobileExportWindowController : public QObject, public CBMobileDeviceUploadDelegate
{
    Q_OBJECT
public:
    static constexpr char kExportZipDirectoryKey[] = "kPreferencesExportZipDirectory";
    static constexpr char kPreviousDatabaseKey[] = "previousDatabasePathName";

    struct Services {
        document::CBDocument& document;
        document::UserDefaults& defaults;
        const CBApplicationDelegate& metadata;
        ServiceDiscovery& discovery;
        Alerts& alerts;
        UrlOpener& urlOpener;
        // The items selected in the main window, in selection order.
        std::function<std::vector<model::Object*>()> selectedItems;
        QString supportFolder;
        // Where the file goes when no folder is stored yet: one that exists.
        QString proposedFolder;
        int appMajor = 0, appMinor = 0, appBuild = 0;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        MobileTransferTimeouts timeouts = {};
    };

    explicit CBMobileExportWindowController(Services services, QObject* parent = nullptr);
    ~CBMobileExportWindowController() override;

    // The window opened: start looking for devices, read the zip folder.
    void awakeFromNib();

    CBServiceBrowser& serviceBrowser() { return m_browser; }

    // --- Choices -------------------------------------------------------------------------------
    int selectedDeviceFileRadio() const { return m_deviceFile; }
    void setSelectedDeviceFileRadio(int value);
    int selectedAllSelectedRadio() const { return m_allSelected; }
    void setSelectedAllSelectedRadio(int value);
    int selectedReplaceUpdateRadio() const { return m_replaceUpdate; }
    void setSelectedReplaceUpdateRadio(int value);
    int selectedServiceIndex() const { return m_serviceIndex; }
    void setSelectedServiceIndex(int index);
    QString exportZipFileDirectory() const { return m_zipDirectory; }
    void setExportZipFileDirectory(const QString& folder);

    // --- Bound values --------------------------------------------------------------------------
    QString message() const;
    bool cannotFindDeviceVisible() const;
    bool exportButtonEnabled() const;
    bool replaceUpdateEnabled() const;
    bool allSelectedRadioEnabled() const;
    QString allItemsMessage() const;
    QString selectedItemsMessage() const;
    QString itemsToExportMessage() const;
    std::shared_ptr<CBMobileDevice> currentSelectedDevice() const;
    bool isDatabaseSameAsLast() const;
    bool isDeviceSameAsLast() const;

    // --- Change sheet --------------------------------------------------------------------------
    const SyncRecords& changes() const { return m_changes; }
    // "%d out of %d" for a group (1 additions, 2 updates, 3 removals); also sets its box.
    QString groupMessage(unsigned status);
    // 0 off, 1 on, -1 mixed.
    int groupCheckbox(unsigned status) const;
    void setGroupCheckbox(unsigned status, int state);
    bool groupCheckboxEnabled(unsigned status) const;
    bool changesExportButtonEnabled() const;
    // The space bar over the selected rows: all ticked → all unticked, else all ticked.
    void spaceBarPressed(const std::vector<int>& rows);

    // --- Actions -------------------------------------------------------------------------------
    void startExportClicked();
    void changesExportButtonClicked();
    void changesCancelButtonClicked();
    void exportSheetCancelButtonClicked();
    void cannotFindDevice();
    void visitWebsite();
    bool isExporting() const { return m_thread != nullptr; }

    // --- CBMobileDeviceUploadDelegate ----------------------------------------------------------
    bool shouldCancel() const override { return m_shouldCancel; }
    void setProgress(float percent, const QString& message) override;
    void updateProgress(float percent, const QString& message, bool indeterminate) override;
    // The progress report, on the window's thread.
    Q_INVOKABLE void reportProgress(float percent, const QString& message, bool indeterminate);

signals:
    // Any bound value may have changed.
    void stateChanged();
    void progressSheetShown();
    void progressChanged(float percent, const QString& message, bool indeterminate);
    void progressSheetEnded();
    void changeSheetShown();
    void changeSheetEnded();
    void changesChosen(); // a check mark changed: the group texts and boxes are recounted
    // A build finished, however it ended.
    void exportFinished(cv::exchange::MobileExportResult::Outcome outcome);

private:
    void dropUpdateWhereNotOffered();
    std::vector<model::Object*> itemsConsidered() const;
    void calculateChanges();
    void startBuild(MobileExportLists lists);
    void buildFinished(const MobileExportResult& result, const MobileExportLists& lists,
                       const std::shared_ptr<CBMobileDevice>& device);
    void showError(const QString& text);
    int countItems() const;
    SyncRecords groupRecords(unsigned status) const;
    void watchTicks();

    Services m_services;
    CBServiceBrowser m_browser;
    MobileExportRecords m_records;
    int m_deviceFile = 0;
    int m_allSelected = 0;
    int m_replaceUpdate = 0;
    int m_serviceIndex = -1;
    QString m_zipDirectory;
    SyncRecords m_changes;
    int m_checkboxes[4] = {0, 0, 0, 0};
    std::atomic<bool> m_shouldCancel = false;
    QThread* m_thread = nullptr;
};

} // namespace cv::exchange
