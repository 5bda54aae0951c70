#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;

namespace cv
{
class AlphabetBar;
class CBApplicationDelegate;
} // namespace cv

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

// The alphabet bar of a document window put to work: a chosen label narrows the folder tree and
// every item view to the items with that first letter (the tree asks the window's folder
// environment, which this keeps up to date, and is rebuilt), the bar offers the letters of the
// items the tree fetched, its context menu chooses the field the letters come from, and the View
// menu shows or hides it. A bar the user hid stays hidden when the database opens again. Made
// once the window's lists and cover views are bound; the window keeps it as a document part.
class WindowAlphabetBar final : public QObject
{
    Q_OBJECT
public:
    // The fields the bar's menu offers, by column key, in menu order; the first stands apart.
    static const QStringList& fieldMenuColumns();

    // `bar` belongs to the window; the window's lists, `registry` and `defaults` outlive this.
    WindowAlphabetBar(mainwindow::CBLayoutWindowController& window, AlphabetBar& bar,
                      const CBApplicationDelegate& registry,
                      const document::UserDefaults& defaults);
    ~WindowAlphabetBar() override;

    // The View menu's item that shows or hides the bar.
    QAction* showHideAction() const { return m_showHide; }

private:
    void fillFieldMenu(const CBApplicationDelegate& registry);
    void selectionChanged(int selection);
    void toggleShown();
    void retitleShowHide();

    mainwindow::CBLayoutWindowController& m_window;
    QPointer<AlphabetBar> m_bar;
    QPointer<QAction> m_showHide;
};

} // namespace cv::app
