#pragma once

#include <QString>

#include <functional>
#include <optional>

class QImage;
class QMimeData;

namespace cv
{

namespace document
{
class UserDefaults;
}

namespace model
{
class CBCollectible;
}

namespace mainwindow
{

inline constexpr char kPreferencesDroppingCoverImage[] = "kPreferencesDroppingCoverImage";

// An image dropped on the details page becomes the front cover of the item shown there, copied
// as a JPEG into the image folder or linked where the file lies. The user chooses once per drop
// in a small popover, or once and for all.
class CoverDrop
{
public:
    enum class Action { Copy = 1, Link = 2 };

    struct Services {
        std::function<bool()> save;    // saves the document
        std::function<void()> refresh; // redraws the covers and the details page
    };

    CoverDrop(document::UserDefaults& defaults, Services services);

    // The one image file a drop carries: a single local file named *.jpg, *.jpeg or *.png (any
    // case); nothing for several files or another kind.
    static std::optional<QString> droppedImageFile(const QMimeData* data);

    // The stored choice; none means ask.
    std::optional<Action> storedAction() const;

    // A file dropped on `item`: acted on at once when a choice is stored (true), else kept
    // waiting for choose() (false: the caller opens the popover).
    bool dropFile(model::CBCollectible* item, const QString& path);
    // Image data dropped on `item`: saved as its front cover.
    bool dropImage(model::CBCollectible* item, const QImage& image);
    // The popover's answer for the waiting file; `remember` stores it for later drops.
    bool choose(model::CBCollectible* item, Action action, bool remember);
    bool hasWaitingFile() const { return !m_waitingFile.isEmpty(); }
    void cancel() { m_waitingFile.clear(); }

private:
    bool apply(model::CBCollectible* item, Action action, const QString& path);
    bool finish(bool changed);

    document::UserDefaults& m_defaults;
    Services m_services;
    QString m_waitingFile;
};

} // namespace mainwindow
} // namespace cv
