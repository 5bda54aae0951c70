/*
 * Declares a window that holds one controller by reference and raw pointers to its own widgets:
 * those of the main area and those inside three separate dialogs. The build and refresh steps are
 * private and take no arguments, so they work on these members and the controller. Callers outside
 * get read access to the dialogs, the two tables and the per-type boxes and labels, but no way to
 * replace them.
 */
#pragma once

#include "ui/CBWindowController.h"

// Forward declarations are enough here because the header uses these types only through pointers
// and references.
class QCheckBox;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace cv::sync
{

class NimboraActionTableModel;
class NimboraSyncController;

// The older whole-collection sync window ("Nimborav1"): the account row, the upload and download
// buttons and the three sheets (progress, intended actions, covers). It only shows the
// controller's state and hands clicks to it.
class NimboraSyncWindow final : public CBWindowController
{
    Q_OBJECT
public:
    explicit NimboraSyncWindow(NimboraSyncController& controller, QWidget* parent = nullptr);
    ~NimboraSyncWindow() override;

    QDialog* progressPanel() const { return m_progressPanel; }
    QDialog* changesPanel() const { return m_changesPanel; }
    QDialog* coversPanel() const { return m_coversPanel; }
    QTableView* actionsTable() const { return m_actionsTable; }
    QTableView* coversTable() const { return m_coversTable; }
    QCheckBox* categoryBox(int type) const;
    QLabel* countLabel(int type) const;

private:
    QDialog* makeSheet(const QString& name);
    void buildMain();
    void buildProgress();
    void buildChanges();
    void buildCovers();
    void refreshLogin();
    void refreshProgress();
    void refreshLists();
    void showSheet(QDialog* sheet, bool shown);
    void rowsClicked(QTableView* table);

    // Held by reference and not owned, so the controller must outlive the window. It also cannot
    // be swapped after construction.
    NimboraSyncController& m_controller;
    NimboraActionTableModel* m_actionsModel = nullptr;
    NimboraActionTableModel* m_coversModel = nullptr;

    QLabel* m_loggedInLabel = nullptr;
    QLabel* m_userLabel = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_linkButton = nullptr;
    QLabel* m_revisionMessage = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;

    QDialog* m_progressPanel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressMessage = nullptr;

    QDialog* m_changesPanel = nullptr;
    QLabel* m_changesHeader = nullptr;
    QTableView* m_actionsTable = nullptr;
    QPushButton* m_actionButton = nullptr;
    // Two parallel arrays of four, with valid indexes 0 to 3. Every slot starts as null.
    QCheckBox* m_boxes[4] = {};
    QLabel* m_counts[4] = {};

    QDialog* m_coversPanel = nullptr;
    QTableView* m_coversTable = nullptr;
};

} // namespace cv::sync
