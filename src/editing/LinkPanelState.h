#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QMimeData;

namespace cv
{

// The link being edited in the web-link or file-link panel of the edit window.
struct LinkPanelState {
    QString url;
    QString description;
    int typeId = 0;

    // OK needs both an address and a description.
    bool okEnabled() const { return !url.isEmpty() && !description.isEmpty(); }

    // The address the clipboard offers: a URL as its full text, else plain text; nothing when
    // it holds neither.
    static std::optional<QString> urlFromClipboard(const QMimeData* data);

    // Where a panel of `panel` size opens on `window`: centred across it, top edges level.
    static QPoint panelOrigin(const QRect& window, const QSize& panel);
};

} // namespace cv
