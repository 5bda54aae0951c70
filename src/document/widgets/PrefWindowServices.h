#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace cv::document
{

class PrefPropertyHost;
class UserDefaults;

// What the preferences windows reach outside themselves. Unset functions fall back to the
// desktop: QFileDialog for folders, the desktop's browser for web pages.
struct PrefWindowServices {
    // Answers the chosen folder; empty when the user cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
    using UrlOpener = std::function<bool(const QUrl& url)>;

    PrefWindowServices(UserDefaults& defaults, PrefPropertyHost* properties = nullptr)
        : defaults(defaults)
        , properties(properties)
    {
    }

    UserDefaults& defaults;
    // Where settings named by property ("currentIndexNumber") live; may be null.
    PrefPropertyHost* properties = nullptr;
    FolderChooser chooseFolder;
    UrlOpener openUrl;
    // The page where the user downloads new versions; the button is off while it is empty.
    QUrl downloadPage;
    // Companion windows by the records' action names ("openAddUpdateSettings:"); a button
    // whose action has none here is shown disabled.
    QHash<QString, std::function<void()>> actions;
    // Settings of this installation that a page shows below its records (the online database's
    // addresses on the online page); null for a page without any.
    std::function<QWidget*(int pageId, QWidget* parent)> pageExtras;

    // The chosen folder through `chooser`, or QFileDialog when it is unset.
    static QString chooseFolderWith(const FolderChooser& chooser, QWidget* parent,
                                    const QString& title);
    // Opens `url` through `opener`, or the desktop's browser when it is unset; false for an
    // empty or invalid address.
    static bool openWith(const UrlOpener& opener, const QUrl& url);
};

} // namespace cv::document
