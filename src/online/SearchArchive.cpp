/*
 * Turns a comic query into a property-list dictionary and back. Saving fills the dictionary from
 * the query's getters and tries it against the property-list writer; if the writer refuses it, a
 * reduced dictionary takes its place. Reading checks the class name first, then pulls each field
 * through a type-checking reader and hands it to the query's setters while the query is marked as
 * not decoded. The result rows pass through as plain dictionaries in both directions, so this code
 * knows nothing of what is in them.
 */
#include "online/SearchArchive.h"

#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"
#include "online/CBSearchComic.h"
#include "online/OnlineTexts.h"

#include <functional>
#include <limits>

namespace cv::SearchArchive
{

namespace
{

using TextGetter = QString (CBSearchComic::*)() const;
using TextSetter = void (CBSearchComic::*)(const QString&);

// Pairs an archive key with the getter and setter of one text field. encodeFields() walks the
// table with the getters and decode() walks it with the setters, so a new row is both saved and
// restored. Changing a key makes the field read as absent in archives written before.
struct TextField {
    const char* key;
    TextGetter get;
    TextSetter set;
};

// The comic query's own fields, after the keys every query saves.
const TextField kTextFields[] = {
    {"seriesTitle", &CBSearchComic::seriesTitle, &CBSearchComic::setSeriesTitle},
    {"language", &CBSearchComic::language, &CBSearchComic::setLanguage},
    {"seriesID", &CBSearchComic::seriesID, &CBSearchComic::setSeriesID},
    {"barcode", &CBSearchComic::barcode, &CBSearchComic::setBarcode},
    {"updateType", &CBSearchComic::updateType, &CBSearchComic::setUpdateType},
    {"comicID", &CBSearchComic::comicID, &CBSearchComic::setComicID},
    {"issueTitle", &CBSearchComic::issueTitle, &CBSearchComic::setIssueTitle},
    {"issueNumber", &CBSearchComic::issueNumber, &CBSearchComic::setIssueNumber},
    {"issueExtension", &CBSearchComic::issueExtension, &CBSearchComic::setIssueExtension},
};

// Reads the fields of one saved query, reporting fields of the wrong kind.
class FieldReader
{
public:
    // Both arguments are kept as references, not copied, so the dictionary and the name must
    // outlive the reader. In decode() they do: one is a local declared before it, the other a
    // parameter.
    FieldReader(const QVariantMap& values, const QString& what)
        : m_values(values)
        , m_what(what)
    {
    }

    std::optional<QString> text(const char* key) const
    {
        // The stored type must match exactly; nothing is converted. A number 12 saved under a text
        // key is dropped, although QVariant could turn it into "12".
        const auto value = field(
            key, "a text", [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
        return value ? std::optional(value->toString()) : std::nullopt;
    }

    std::optional<bool> boolean(const char* key) const
    {
        const auto value = field(key, "a boolean",
                                 [](const QVariant& v) { return v.typeId() == QMetaType::Bool; });
        return value ? std::optional(value->toBool()) : std::nullopt;
    }

    std::optional<int> integer(const char* key) const
    {
        // The range is checked on the 64-bit value before toInt() narrows it. A saved 3000000000
        // is above the int maximum of 2147483647, so it is dropped instead of arriving as some
        // other number.
        const auto value = field(key, "a small integer", [](const QVariant& v) {
            if (!PropertyList::isInteger(v))
                return false;
            const qint64 number = v.toLongLong();
            return number >= std::numeric_limits<int>::min() &&
                   number <= std::numeric_limits<int>::max();
        });
        return value ? std::optional(value->toInt()) : std::nullopt;
    }

    std::optional<QVariantList> list(const char* key) const
    {
        const auto value = field(
            key, "a list", [](const QVariant& v) { return v.typeId() == QMetaType::QVariantList; });
        return value ? std::optional(value->toList()) : std::nullopt;
    }

private:
    // The lookup behind all the typed readers. A missing key gives nothing silently, since the
    // callers have defaults for it; a key whose value `accepts` refuses also gives nothing but
    // leaves a debug line. Callers may therefore convert the returned value without checking it
    // again.
    std::optional<QVariant> field(const char* key, const char* kind,
                                  const std::function<bool(const QVariant&)>& accepts) const
    {
        const auto found = m_values.constFind(QLatin1String(key));
        if (found == m_values.constEnd())
            return std::nullopt;
        if (!accepts(*found)) {
            CV_DEBUG(QStringLiteral("%1: \"%2\" dropped, it is not %3")
                         .arg(m_what, QLatin1String(key), QLatin1String(kind)));
            return std::nullopt;
        }
        return *found;
    }

    const QVariantMap& m_values;
    const QString& m_what;
};

// Builds the dictionary in one of two forms. Without the reply it still writes the same keys, with
// empty or false values, so both forms read back the same way; only "resultXML" is left out, which
// decode() takes as an empty text.
QVariantMap encodeFields(const CBSearchComic& search, bool withReply,
                         const QVariantList& savedResults)
{
    QVariantMap archive{
        {QLatin1String(kClassKey), QLatin1String(kQueryClass)},
        {QStringLiteral("queryType"), search.queryType()},
        {QStringLiteral("searchStatus"), search.searchStatus()},
        {QStringLiteral("isAdded"), search.isAdded()},
    };
    if (withReply) {
        archive.insert(QStringLiteral("resultXML"), search.resultXML());
        archive.insert(QStringLiteral("searchResults"), savedResults);
        archive.insert(QStringLiteral("isSearched"), search.isSearched());
        archive.insert(QStringLiteral("isExactMatch"), search.isExactMatch());
    } else {
        archive.insert(QStringLiteral("searchResults"), QVariantList());
        archive.insert(QStringLiteral("isSearched"), false);
        archive.insert(QStringLiteral("isExactMatch"), false);
        // Replaces the status inserted above, because QMap::insert() overwrites an existing key.
        // The real status would describe a reply that is no longer in the archive.
        archive.insert(QStringLiteral("searchStatus"), QLatin1String(OnlineTexts::kNotSearched));
    }
    for (const TextField& field : kTextFields)
        archive.insert(QLatin1String(field.key), (search.*field.get)());
    return archive;
}

// Keeps the order of the rows that remain. The caller can then treat every row as a dictionary.
QVariantList dictionariesOnly(const QVariantList& rows, const QString& what)
{
    QVariantList kept;
    kept.reserve(rows.size());
    for (const QVariant& row : rows) {
        if (row.typeId() == QMetaType::QVariantMap)
            kept.append(row);
        else
            CV_DEBUG(QStringLiteral("%1: a result row dropped, it is not a dictionary").arg(what));
    }
    return kept;
}

} // namespace

QVariantMap encode(const CBSearchComic& search, const QVariantList& savedResults)
{
    QVariantMap archive = encodeFields(search, true, savedResults);
    // The conversion runs only to learn whether it succeeds; its output is thrown away and the
    // dictionary itself is returned. One character the writer refuses anywhere in the reply or the
    // rows is enough to fail it.
    if (PropertyList::toXml(archive))
        return archive;
    CV_DEBUG(QStringLiteral("Query \"%1\" saved without its reply: it holds text a property list "
                            "cannot carry")
                 .arg(search.description()));
    return encodeFields(search, false, {});
}

std::optional<RestoredSearch> decode(const QVariant& value, OnlineEnvironment& environment,
                                     const QString& what)
{
    if (value.typeId() != QMetaType::QVariantMap) {
        CV_DEBUG(QStringLiteral("%1 dropped: not a dictionary").arg(what));
        return std::nullopt;
    }
    const QVariantMap values = value.toMap();
    // A missing class gives an invalid variant, which fails the type check below and shows as an
    // empty name in the debug line.
    const QVariant savedClass = values.value(QLatin1String(kClassKey));
    if (savedClass.typeId() != QMetaType::QString ||
        savedClass.toString() != QLatin1String(kQueryClass)) {
        CV_DEBUG(
            QStringLiteral("%1 dropped: its class is \"%2\"").arg(what, savedClass.toString()));
        return std::nullopt;
    }

    const FieldReader read(values, what);
    RestoredSearch restored{std::make_unique<CBSearchComic>(environment), {}};
    CBSearchComic& search = *restored.search;
    // While rebuilding, storing the barcode must not reset what the query had found.
    search.setIsDecoded(false);
    // A query without a usable type comes back as a series search.
    search.setQueryType(read.integer("queryType").value_or(ComicQuerySeriesSearch));
    search.setResultXML(read.text("resultXML").value_or(QString()));
    // Set only when present, so a query without a saved status keeps the one it was constructed
    // with. The text fields below differ: an absent one is set to an empty text.
    if (const auto status = read.text("searchStatus"))
        search.setSearchStatus(*status);
    search.restoreIsSearched(read.boolean("isSearched").value_or(false));
    search.setIsAdded(read.boolean("isAdded").value_or(false));
    search.setIsExactMatch(read.boolean("isExactMatch").value_or(false));
    for (const TextField& field : kTextFields)
        (search.*field.set)(read.text(field.key).value_or(QString()));
    // Must come after the loop above, since that loop is what stores the barcode.
    search.setIsDecoded(true);
    restored.savedResults =
        dictionariesOnly(read.list("searchResults").value_or(QVariantList()), what);
    return restored;
}

} // namespace cv::SearchArchive
