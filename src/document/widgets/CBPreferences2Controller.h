#pragma once

#include "document/PrefPages.h"
#include "document/widgets/PrefWindowServices.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace cv::document
{

// The preferences window: an outline of numbered pages on the left; on the right the chosen
// page, generated from the preference records each time it is chosen. Every control stores its
// setting the moment it changes; the window has no OK or Cancel of its own.
class CBPreferences2Controller : public QDialog
{
    Q_OBJECT
public:
    explicit CBPreferences2Controller(PrefWindowServices services, QWidget* parent = nullptr);
    ~CBPreferences2Controller() override;

    // Selecting a page rebuilds the page area.
    void showOnlineSearch();
    void showAutoCapitalization();
    void showRecognizedArticles();
    void showFolders();
    // False when there is no page with that number.
    bool selectPage(int idNumber);

    // The number of the page shown, e.g. "10".
    QString currentScreen() const { return m_currentScreen; }
    QTreeWidget* pageOutline() const { return m_outline; }
    // The generated page; replaced whenever another page is chosen.
    QWidget* pageArea() const;

signals:
    // The window is going away; whoever keeps it drops it now.
    void releasePreferences();

private:
    void fillOutline();
    void selectionChanged();
    void buildScreen(const PrefPage& page);
    QTreeWidgetItem* itemForPage(int idNumber) const;

    PrefWindowServices m_services;
    PrefPages m_pages;
    QString m_currentScreen;
    QTreeWidget* m_outline;
    QLabel* m_screenLabel;
    QScrollArea* m_screen;
};

} // namespace cv::document
