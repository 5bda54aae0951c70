#pragma once

#include "foundation/QtScheduler.h"
#include "mainwindow/covers/AlphabetBarSettings.h"
#include "mainwindow/covers/CoverCache.h"

#include <QActionGroup>
#include <QObject>
#include <QPointer>

#include <memory>

namespace cv
{
class CoverPanes;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

// The cover side of a document window: the thumbnails, cover flow and shelf over the item
// list's rows and selection, the alphabet bar above the panes, and the View menu's switch
// between the list and the three cover views (kept as "kPreferencesSelectedItemView"). Made
// once the window's lists are bound; the window keeps it as one of its document parts.
class WindowCoverViews final : public QObject
{
    Q_OBJECT
public:
    // `window` must have its lists bound; `preferences` (the application preferences through the
    // open document) and `thumbnailFolder`'s cache outlive this object.
    WindowCoverViews(mainwindow::CBLayoutWindowController& window, PreferenceStore& preferences,
                     const QString& thumbnailFolder);
    ~WindowCoverViews() override;

    CoverPanes& panes() const { return *m_panes; }
    CoverCache& covers() { return m_covers; }

    // Shows the item view `view` (0 list, 1 thumbnails, 2 cover flow, 3 shelf) and stores it.
    void showItemView(int view);
    int currentItemView() const;

private:
    void addViewMenu();

    mainwindow::CBLayoutWindowController& m_window;
    PreferenceStore& m_preferences;
    QtScheduler m_scheduler;
    CoverCache m_covers;
    PreferenceAlphabetBarSettings m_alphabetSettings;
    std::unique_ptr<CoverPanes> m_panes;
    QPointer<QActionGroup> m_viewActions;
};

} // namespace cv::app
