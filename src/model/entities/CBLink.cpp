/*
 * Describes links to the reflection layer and works out their display values from the stored URL
 * and type number. The setters go through assign, while Type, Icon and description are computed
 * anew on each call. Type and Icon both turn the URL text into a local path first, but Type looks
 * at the disk and Icon goes by the file extension.
 */
#include "model/entities/CBLink.h"

#include "foundation/CBString.h"
#include "model/core/ClassBuilder.h"
#include "model/entities/CoverPaths.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <array>

namespace cv::model
{

namespace
{

// The position in the array is the type number held in TypeID, so inserting or reordering names
// would change what existing numbers mean. Entry 0 doubles as the fallback of both conversions.
const std::array<const char*, 10> kTypeNames = {
    "Other", "Image",      "Movie",    "Trailer URL", "URL",
    "eBook", "Audio Book", "Playlist", "Other Image", "Trailer"};

// A local path for the URL text: a file URL or a plain path ("~" expanded).
QString localPath(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.isLocalFile())
        return parsed.toLocalFile();
    return CoverPaths::expandTilde(url);
}

} // namespace

const ClassInfo& CBLink::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLink>(QStringLiteral("CBLink"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("URL"), &CBLink::m_uRL)
            .attr(QStringLiteral("Description"), &CBLink::m_description)
            .attr(QStringLiteral("TypeID"), &CBLink::m_typeID)
            .attr(QStringLiteral("Rank"), &CBLink::m_rank)
            .derived(QStringLiteral("TypeIDString"), &CBLink::TypeIDString,
                     {QStringLiteral("TypeID")})
            .derived(QStringLiteral("Type"), &CBLink::Type, {QStringLiteral("URL")})
            .derived(QStringLiteral("Icon"), &CBLink::Icon, {QStringLiteral("URL")})
            .derived(QStringLiteral("description"), &CBLink::description)
            .op(QStringLiteral("updateSortName"), &CBLink::updateSortName)
            .build();
    return *info;
}

QString CBLink::typeIDString(qint64 typeID)
{
    // The range check keeps the index inside the table: 9 gives "Trailer", while 10 and -1 give
    // "Other".
    if (typeID < 1 || typeID >= qint64(kTypeNames.size()))
        return QString::fromLatin1(kTypeNames[0]);
    return QString::fromLatin1(kTypeNames[std::size_t(typeID)]);
}

qint64 CBLink::TypeIDFromString(const QString& name)
{
    // Whole names are compared, case included: "Trailer" passes over "Trailer URL" at 3 and gives
    // 9, and "url" gives 0.
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (name == QLatin1String(kTypeNames[i]))
            return qint64(i);
    }
    return 0;
}

void CBLink::setURL(const QString& url)
{
    assign(&CBLink::m_uRL, url);
}
void CBLink::setDescription(const QString& text)
{
    assign(&CBLink::m_description, text);
}
void CBLink::setTypeID(qint64 typeID)
{
    assign(&CBLink::m_typeID, typeID);
}
void CBLink::setRank(qint64 rank)
{
    assign(&CBLink::m_rank, rank);
}

QString CBLink::Type() const
{
    // The test is for null, so a URL that is empty but not null goes on to the path check.
    if (m_uRL.isNull())
        return QStringLiteral("");
    const QString path = localPath(m_uRL);
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not exists");
    const QString kind = CBString::humanReadableFiletype(path);
    return kind.isEmpty() ? QStringLiteral("File not exists") : kind;
}

QString CBLink::Icon() const
{
    if (m_uRL.isNull())
        return {};
    // Matching by extension needs neither an existing file nor its content, so a link to a missing
    // file still gets an icon.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(localPath(m_uRL), QMimeDatabase::MatchExtension);
    return type.iconName();
}

QString CBLink::description() const
{
    // The three texts are filled in by one call, so a "%20" inside the URL is not mistaken for a
    // place marker, as it could be with chained calls.
    return QStringLiteral("%1 (%2) %3").arg(classInfo().className(), m_uRL, m_description);
}

} // namespace cv::model
