/*
 * Takes a link address from clipboard data and works out where a link panel opens.
 */
#include "editing/LinkPanelState.h"

#include <QMimeData>
#include <QUrl>

namespace cv
{

std::optional<QString> LinkPanelState::urlFromClipboard(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    // Of several URLs only the first is taken.
    if (data->hasUrls() && !data->urls().isEmpty())
        return data->urls().first().toString(QUrl::FullyEncoded);
    if (data->hasText())
        return data->text();
    return std::nullopt;
}

QPoint LinkPanelState::panelOrigin(const QRect& window, const QSize& panel)
{
    // A 400 wide panel on a 1000 wide window at x 100 opens at 100 + 500 - 200 = 400.
    return {window.x() + window.width() / 2 - panel.width() / 2, window.y()};
}

} // namespace cv
