#pragma once

#include "foundation/QtScheduler.h"
#include "mainwindow/covers/AlphabetBarSettings.h"
#include "mainwindow/covers/CoverCache.h"

#include <QActionGroup>
#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QSlider;

namespace cv
{
class CoverPanes;
class PreferenceStore;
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

// The cover side of a document window: the thumbnails, cover flow and shelf over the item
// list's rows and selection, the alphabet bar above the panes, and the View menu's switch
// between the list and the three cover views (kept as "kPreferencesSelectedItemView"). While
// the thumbnails show, the status line offers their size slider (cells of 100 × the scale, up to
// 4, kept as "kPreferencesThumbnailSize") and the chooser of the board they stand on (kept as
// "kPreferencesShelf"). Made once the window's lists are bound; the window keeps it as one of its
// document parts.
class WindowCoverViews final : public QObject
{
    Q_OBJECT
public:
    // `window` must have its lists bound; `preferences` (the application preferences through the
    // open document), `defaults` and `thumbnailFolder`'s cache outlive this object.
    WindowCoverViews(mainwindow::CBLayoutWindowController& window, PreferenceStore& preferences,
                     document::UserDefaults& defaults, const QString& thumbnailFolder);
    ~WindowCoverViews() override;

    CoverPanes& panes() const { return *m_panes; }
    CoverCache& covers() { return m_covers; }

    // Shows the item view `view` (0 list, 1 thumbnails, 2 cover flow, 3 shelf) and stores it.
    void showItemView(int view);
    int currentItemView() const;

    // The thumbnails' scale: applied and stored when it changes (1.0 is always applied).
    void setThumbnailSize(double scale);
    double thumbnailSize() const;
    // The board chooser's choice: stored, then the board is put behind the thumbnails.
    void setShelf(int index);
    // Puts the stored board behind the thumbnails and brings a scale above 4 down to 4.
    void updateShelf();

    QSlider* sizeSlider() const;
    QComboBox* shelfButton() const;

private:
    void addViewMenu();
    void addThumbnailControls();
    // The slider and the chooser show with the thumbnails only.
    void showThumbnailControls();

    mainwindow::CBLayoutWindowController& m_window;
    PreferenceStore& m_preferences;
    document::UserDefaults& m_defaults;
    QtScheduler m_scheduler;
    CoverCache m_covers;
    PreferenceAlphabetBarSettings m_alphabetSettings;
    std::unique_ptr<CoverPanes> m_panes;
    QPointer<QActionGroup> m_viewActions;
    QPointer<QSlider> m_slider;
    QPointer<QComboBox> m_shelfButton;
};

} // namespace cv::app
