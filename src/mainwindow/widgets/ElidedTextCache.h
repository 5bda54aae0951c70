#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <utility>

namespace cv::mainwindow
{

// Tail-elided texts by (width, text), so that repainting a list measures each visible text once
// per column width rather than on every paint. Emptied when the font changes, and when it grows
// past a bound, so scrolling through 100,000 rows cannot grow it without limit.
class ElidedTextCache
{
public:
    QString elided(const QString& text, int width, const QFont& font);

    qsizetype size() const { return m_texts.size(); }

private:
    static constexpr qsizetype kMaxEntries = 4096;

    QFont m_font;
    QHash<std::pair<int, QString>, QString> m_texts;
};

} // namespace cv::mainwindow
