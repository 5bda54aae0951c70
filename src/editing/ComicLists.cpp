/*
 * Stateless conversions for link drops, stored file links and pick-list buttons. A dropped file is
 * kept as a plain path and a web address in encoded form, and localLinkPath() turns a stored file
 * link back into a file name. An empty optional means that the drop or tag has no use here.
 */
#include "editing/ComicLists.h"

#include <QMimeData>
#include <QUrl>

#include <array>

namespace cv::ComicLists
{

std::optional<LinkDrop> linkDrop(LinkTable table, const QMimeData& data)
{
    if (!data.hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data.urls();
    if (table == LinkTable::Local) {
        if (urls.size() != 1 || !urls.first().isLocalFile())
            return std::nullopt;
        return LinkDrop{table, 1, urls.first().toLocalFile()};
    }
    if (table == LinkTable::Online) {
        // Unlike the file links, several addresses are allowed here and the last one is taken.
        // Text such as "page.html" has no scheme and is refused.
        const QUrl& url = urls.last();
        if (url.isLocalFile() || url.scheme() == u"file" || url.host() == u"localhost" ||
            url.scheme().isEmpty())
            return std::nullopt;
        return LinkDrop{table, 4, url.toString(QUrl::FullyEncoded)};
    }
    return std::nullopt;
}

QString localLinkPath(const QString& storedUrl)
{
    if (storedUrl.startsWith(u"file:", Qt::CaseInsensitive))
        return QUrl(storedUrl).toLocalFile();
    // A path written with escapes ("%20") reads as the name it stands for; "+" stays a "+".
    if (storedUrl.contains(u'%'))
        return QUrl::fromPercentEncoding(storedUrl.toUtf8());
    return storedUrl;
}

std::optional<PickListButton> pickListButton(int tag)
{
    struct Row {
        const char* list;
        const char* field;
    };
    // A row's position is its button's tag less one, so the order must not change. It is not fully
    // alphabetical ("Country" comes before "Condition"), and sorting it would make buttons open
    // the wrong lists.
    static constexpr std::array<Row, 23> rows{{
        {"Age", "ageString"},
        {"Character", ""},
        {"Color", "colorString"},
        {"Country", "countryString"},
        {"Condition", "conditionString"},
        {"Creator", ""},
        {"Crossover", "crossoverString"},
        {"Edition", "editionString"},
        {"Format", "formatString"},
        {"Frequency", ""},
        {"Genre", ""},
        {"Imprint", "imprintString"},
        {"Language", "languageString"},
        {"Loaned To", ""},
        {"Location", "locationString"},
        {"Owner", "ownerString"},
        {"Printed By", "printedbyString"},
        {"Publisher", "publisherString"},
        {"Series", "seriesString"},
        {"Series Group", "seriesGroupString"},
        {"Store", "storeString"},
        {"Story Arc", "storyArcString"},
        {"Tags", ""},
    }};
    // Tag 1 reads row 0 and tag 23 reads row 22. The check must precede the unsigned cast, which
    // would turn tag 0 into a huge index.
    if (tag < 1 || tag > int(rows.size()))
        return std::nullopt;
    const Row& row = rows[size_t(tag - 1)];
    return PickListButton{QString::fromLatin1(row.list), QString::fromLatin1(row.field)};
}

} // namespace cv::ComicLists
