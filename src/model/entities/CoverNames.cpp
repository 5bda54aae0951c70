/*
 * Builds cover file names from an item's number, a short tag for the image kind and a cleaned
 * title. The cleaning leaves no slash or dot in the parts, so a built name stays a single file
 * name. nameTag and coverKey switch over the same tags and have to be kept in step when a kind is
 * added.
 */
#include "model/entities/CoverNames.h"

namespace cv::model::CoverNames
{

namespace
{

constexpr qsizetype kTitleLength = 25;

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// Every run of characters outside [a-zA-Z0-9_-] becomes one "_".
QString replaceRuns(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inRun = false;
    // inRun remembers that the current run already gave its "_": "sea: part 2" becomes
    // "sea_part_2", the colon and space sharing one.
    for (const QChar c : text) {
        if (isNameCharacter(c)) {
            result += c;
            inRun = false;
        } else if (!inRun) {
            result += u'_';
            inRun = true;
        }
    }
    return result;
}

} // namespace

QString nameTag(int tag)
{
    switch (tag) {
    case FrontCover:
        return QStringLiteral("f");
    case BackCover:
        return QStringLiteral("b");
    case PreviewArt:
    case MoviePoster:
        return QStringLiteral("p");
    case Backdrop:
    case 6:
    case 7:
        return QStringLiteral("d");
    default:
        return QString();
    }
}

QString coverKey(int tag)
{
    switch (tag) {
    case FrontCover:
        return QStringLiteral("FrontCover");
    case BackCover:
        return QStringLiteral("BackCover");
    case PreviewArt:
        return QStringLiteral("PreviewArt");
    case MoviePoster:
        return QStringLiteral("MoviePoster");
    case Backdrop:
    case 6:
    case 7:
        return QStringLiteral("Backdrop");
    default:
        return QString();
    }
}

QString titlePart(const QString& title)
{
    // The cut comes first, so a run broken by it still becomes one "_".
    return replaceRuns(title.toLower().left(kTitleLength));
}

QString imageFileName(qint64 uniqueID, const QString& suffix, const QString& title)
{
    // Number 7, suffix "f" and title "Sunset" give "7_f_sunset.jpg"; an empty suffix leaves two
    // underscores together, "7__sunset.jpg".
    return QStringLiteral("%1_%2_%3.jpg")
        .arg(QString::number(uniqueID), replaceRuns(suffix), titlePart(title));
}

QString generateImageFileName(qint64 uniqueID, int tag, const QString& title)
{
    return imageFileName(uniqueID, nameTag(tag), title);
}

QString duplicateFileName(const QString& fileName)
{
    QString name = fileName;
    // The position is clamped to 0, so a name shorter than four characters gets "-copy" at its
    // front.
    name.insert(std::max<qsizetype>(0, name.size() - 4), QLatin1String("-copy"));
    return name;
}

} // namespace cv::model::CoverNames
