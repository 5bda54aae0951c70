/*
 * Measures a text only on a miss; the key leaves out the font, so a new font must empty the cache
 * first.
 */
#include "mainwindow/widgets/ElidedTextCache.h"

#include <QFontMetrics>

namespace cv::mainwindow
{

QString ElidedTextCache::elided(const QString& text, int width, const QFont& font)
{
    if (font != m_font) {
        m_texts.clear();
        m_font = font;
    }
    const std::pair<int, QString> key{width, text};
    if (const auto at = m_texts.constFind(key); at != m_texts.cend())
        return *at;
    // Only a miss gets here: at 4096 entries all are dropped and the insert leaves one.
    if (m_texts.size() >= kMaxEntries)
        m_texts.clear();
    const QString result = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    m_texts.insert(key, result);
    return result;
}

} // namespace cv::mainwindow
