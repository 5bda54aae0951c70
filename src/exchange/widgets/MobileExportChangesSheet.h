#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::exchange
{

class CBMobileExportWindowController;

// The change list of an Update: one row per change in its colour with its check mark, and per
// group (additions, updates, removals) a box and "n out of m". The space bar toggles the selected
// rows.
class MobileExportChangesSheet final : public QDialog
{
    Q_OBJECT
public:
    MobileExportChangesSheet(CBMobileExportWindowController& controller,
                             const CBApplicationDelegate& metadata, QWidget* parent);

    // Fills the table from the controller's changes.
    void reload();
    QTableWidget* table() const { return m_table; }
    QCheckBox* groupBox(unsigned status) const { return m_boxes[status - 1]; }
    QLabel* groupLabel(unsigned status) const { return m_labels[status - 1]; }
    // Escape, or closing the sheet, is Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The check marks and the group lines after a change of ticks.
    void syncTicks();
    void refreshGroups();

    CBMobileExportWindowController& m_controller;
    QStringList m_keys;
    QTableWidget* m_table;
    std::array<QCheckBox*, 3> m_boxes{};
    std::array<QLabel*, 3> m_labels{};
    QPushButton* m_export;
    bool m_filling = false;
};

} // namespace cv::exchange
