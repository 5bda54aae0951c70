#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace cv
{

class CBSearchResult;
class CBTemplateManager;
class CBTemplateSubItem;
class CBLinkLabel;
class DetailsView;
class LinkController;
class LinkCoverDownload;
class LinkQueueModel;
class LinkResultModel;
class UrlOpener;

namespace document
{
class UserDefaults;
}

// The link window: the queue of unlinked items on top, the matches of the selected one below
// with its "None" row, and two previews side by side, the local item's and the chosen match's,
// both in the user's preview template. It renders the controller and forwards the user's
// actions; it closes with 1 when nothing is left to link and with 0 on Cancel.
class LinkWindow : public QDialog
{
    Q_OBJECT
public:
    // Everything given must outlive the window.
    LinkWindow(LinkController& controller, CBTemplateManager& templates,
               document::UserDefaults& defaults, UrlOpener& opener, LinkCoverDownload& covers,
               QWidget* parent = nullptr);
    ~LinkWindow() override;

    QTableView* queueView() const { return m_queueView; }
    QTableView* resultView() const { return m_resultView; }
    DetailsView& localPreview() const { return *m_localPreview; }
    DetailsView& resultPreview() const { return *m_resultPreview; }

    // The preview template menu both previews show on a right click.
    std::unique_ptr<QMenu> templateMenu();
    // A variant chosen from that menu: stored and shown in both previews.
    void chooseTemplate(const CBTemplateSubItem& variant);
    // Pages shown so far in each preview, for the window's tests.
    int localPagesShown() const { return m_localPages; }
    int resultPagesShown() const { return m_resultPages; }

    // The match on the selected result row goes to the online database's report page.
    void reportErrorToOstrel();
    // Nothing is reported for a query without matches.
    void reportMissingResults();
    // Fetches the selected match's front (1) or back (2) cover and shows it in a popup.
    void viewCover(int coverType);

    void reject() override;

private:
    class PreviewLinks;

    void buildLayout();
    void connectActions();
    void refresh();
    void selectQueueRows();
    void selectResultRow();
    void queueSelectionChanged();
    void showLocalPreview();
    void showResultPreview();
    void showPage(DetailsView& view, const QByteArray& pageXml, int& counter);
    void editCriteria();
    void showTemplateMenu(QWidget* view, const QPoint& position);
    CBSearchResult* resultOnSelectedRow() const;
    void updateLinkLabels();
    void coverDownloaded(const QString& path);
    void coverFailed();

    LinkController& m_controller;
    CBTemplateManager& m_templates;
    document::UserDefaults& m_defaults;
    UrlOpener& m_opener;
    LinkCoverDownload& m_covers;
    LinkQueueModel* m_queueModel = nullptr;
    LinkResultModel* m_resultModel = nullptr;
    QTableView* m_queueView = nullptr;
    QTableView* m_resultView = nullptr;
    std::unique_ptr<DetailsView> m_localPreview;
    std::unique_ptr<DetailsView> m_resultPreview;
    std::unique_ptr<PreviewLinks> m_localLinks;
    std::unique_ptr<PreviewLinks> m_resultLinks;
    QLabel* m_status = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_searchAll = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_criteria = nullptr;
    QPushButton* m_link = nullptr;
    QPushButton* m_linkAll = nullptr;
    QPushButton* m_cancel = nullptr;
    CBLinkLabel* m_reportLabel = nullptr;
    CBLinkLabel* m_missingLabel = nullptr;
    CBLinkLabel* m_frontCoverLabel = nullptr;
    CBLinkLabel* m_backCoverLabel = nullptr;
    int m_localPages = 0;
    int m_resultPages = 0;
    bool m_refreshing = false;
};

} // namespace cv
