#pragma once

#include <QString>

#include <vector>

namespace cv::document
{

// One page of the preferences outline.
struct PrefPage {
    QString label;
    int idNumber = 0;
    std::vector<PrefPage> children;

    // The number as the records name their page ("10", "41").
    QString idText() const { return QString::number(idNumber); }
};

// The preferences outline: pages numbered in tens are top-level; any other page hangs under the
// highest top-level page below its own number. A page with no such parent is left out.
class PrefPages
{
public:
    // Pages the windows open on directly.
    static constexpr int kBehaviour = 10;
    static constexpr int kOnlineSearch = 30;
    static constexpr int kRecognizedArticles = 41;
    static constexpr int kAutoCapitalization = 42;
    static constexpr int kFolders = 70;

    // The generic pages in their table order; `itemNoun` fills the title of page 30.
    static std::vector<PrefPage> basePages(const QString& itemNoun);
    // The comic product's: the generic pages and its own "Automation" page after them.
    static std::vector<PrefPage> comicPages(const QString& itemNoun);

    // Arranges flat pages into the tree, every level ascending by number.
    explicit PrefPages(const std::vector<PrefPage>& pages);

    const std::vector<PrefPage>& topLevel() const { return m_topLevel; }
    // The page with that number anywhere in the tree; nullptr when there is none.
    const PrefPage* page(int idNumber) const;

private:
    std::vector<PrefPage> m_topLevel;
};

} // namespace cv::document
