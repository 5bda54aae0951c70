#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

#include <optional>

class QAction;
class QMenu;

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
} // namespace cv::mainwindow

namespace cv::app
{

// The item list's font: the application's list font (CBApplication::defaultFont), which the
// rows' height follows. When the window opens, the font the user chose last is read back from
// the user defaults and made the list font again; the View menu's "List Font..." chooses
// another, which is stored while the database is open. Without an application object (a test
// binding the window alone) the font is kept and stored here. The window keeps it as a document
// part.
class WindowListFont final : public QObject
{
    Q_OBJECT
public:
    static constexpr char kModifyFont[] = "modifyFont";

    WindowListFont(mainwindow::CBLayoutWindowController& window, document::UserDefaults& defaults,
                   mainwindow::ActionRegistry& actions, QMenu* viewMenu);
    ~WindowListFont() override;

    // The font stored as the user's choice; none when its name or size is missing.
    static std::optional<QFont> storedFont(const document::UserDefaults& defaults);

    // Makes `font` the list font and stores it as the user's choice.
    void setListFont(const QFont& font);
    QFont listFont() const;
    // The font dialog over the current list font.
    void modifyFont();

private:
    void applyFont(const QFont& font);

    mainwindow::CBLayoutWindowController& m_window;
    document::UserDefaults& m_defaults;
    QPointer<QAction> m_item;
};

} // namespace cv::app
