/*
 * Implements the naming and image handling that pick-list values share. A display name is split
 * into article and name, and the sort name is rebuilt from the parts; the opposite path joins the
 * parts into a display name. An imported image is read, written under a name carrying the value's
 * unique ID, and only then recorded in the property. What is recorded is a bare name for the
 * program's image folder or a full path for the user's own, and the deletion check tells the two
 * forms apart.
 */
#include "model/entities/CBLookupItem.h"

#include "foundation/CBDebugger.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CoverPaths.h"
#include "model/entities/ImageFile.h"
#include "model/entities/PickListNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace cv::model
{

namespace
{

// The part of a file name made of the source's own name: lower case, at most 25 characters,
// every run of characters outside [a-zA-Z0-9_-] as one "_".
QString fileNamePart(const QString& text)
{
    static const QRegularExpression others(QStringLiteral("([^a-zA-Z0-9_\\-]+)"));
    // The cut to 25 comes before the replacement, so it counts source characters and the result
    // can be shorter. "My Cover (1).PNG" becomes "my_cover_1_png": the dot of the extension is
    // replaced as well.
    QString part = text.toLower().left(25);
    part.replace(others, QStringLiteral("_"));
    return part;
}

} // namespace

const ClassInfo& CBLookupItem::staticClassInfo()
{
    static const auto info = [] {
        ClassBuilder<CBLookupItem> builder(QStringLiteral("CBLookupItem"), QString(),
                                           &CBItem::staticClassInfo());
        declareNaming(builder, [](ClassBuilder<CBLookupItem>& b) {
            b.attr(QStringLiteral("Name"), &CBLookupItem::m_name);
        });
        // firstLetter is computed from theSortName, which is why that key is listed with it.
        return builder
            .derived(QStringLiteral("firstLetter"), &CBLookupItem::firstLetter,
                     {QStringLiteral("theSortName")})
            .build();
    }();
    return *info;
}

QStringList CBLookupItem::editLookupKeys()
{
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("Name"),
            QStringLiteral("The"),
            QStringLiteral("used"),
            QStringLiteral("UniqueID"),
            QStringLiteral("Image"),
            QStringLiteral("TemplateImage"),
            QStringLiteral("ImageProcessedPath"),
            QStringLiteral("TemplateImageProcessedPath")};
}

// The titles match the first six keys of editLookupKeys by position, so a change to one list needs
// the same change in the other.
QStringList CBLookupItem::editLookupColumns()
{
    return {QStringLiteral("Sort Name"), QStringLiteral("Display Name"), QStringLiteral("Name"),
            QStringLiteral("The"),       QStringLiteral("Used"),         QStringLiteral("ID")};
}

void CBLookupItem::setName(const QString& text)
{
    assign(&CBLookupItem::m_name, text);
}

void CBLookupItem::updateSortName()
{
    setSortName(PickListNames::valueSortName(Name(), The(), DisplayName()));
}

void CBLookupItem::generateFieldsFromDisplayName()
{
    QString rest = PickListNames::trimBlanks(DisplayName());
    if (const auto split = PickListNames::splitLeadingArticle(rest, articles())) {
        setThe(split->article);
        rest = split->rest;
        CBDebugger::addDebug(
            QStringLiteral("Found THE field: '%1' and NAME field: '%2'").arg(split->article, rest));
    }
    // The name must be stored before the sort name is rebuilt, because updateSortName reads the
    // fields and not the local text.
    setName(rest);
    updateSortName();
}

void CBLookupItem::generateDisplayNameFromFields()
{
    // No result means there is nothing to join, and the display name is then left alone.
    if (const auto name = PickListNames::valueDisplayName(Name(), The()))
        setDisplayName(*name);
}

QString CBLookupItem::theSortName() const
{
    return PickListNames::valueSortText(SortName(), DisplayName(), articles());
}

QString CBLookupItem::firstLetter() const
{
    const QString text = theSortName();
    // A character outside the basic plane takes two UTF-16 units; taking just one would leave half
    // a character.
    return text.isEmpty() ? QString() : text.left(text.at(0).isHighSurrogate() ? 2 : 1);
}

qint64 CBLookupItem::used() const
{
    // The lookup goes by key, so a subclass can supply "Collectibles" as a relationship or as an
    // alias of one.
    return valueForKey(u"Collectibles").toObjects().size();
}

QString CBLookupItem::generateImageFileName(const QString& sourcePath) const
{
    return QStringLiteral("%1__%2.jpg")
        .arg(uniqueID())
        .arg(fileNamePart(QFileInfo(sourcePath).fileName()));
}

QString CBLookupItem::boxsetgenerateImageFileName(int tag) const
{
    // With ID 12 and display name "Dark Age", tag 1 gives "box_12_f_dark_age.jpg". A tag other
    // than 1 or 2 leaves the letter empty, giving "box_12__dark_age.jpg".
    const QString letter = tag == 1   ? QStringLiteral("f")
                           : tag == 2 ? QStringLiteral("b")
                                      : QString();
    return QStringLiteral("box_%1_%2_%3.jpg")
        .arg(uniqueID())
        .arg(letter, fileNamePart(DisplayName()));
}

bool CBLookupItem::loadImageFromFile(const QString& sourcePath, const QString& property)
{
    if (property != QLatin1String("Image") && property != QLatin1String("TemplateImage"))
        return false;
    const auto file = sourcePath.isEmpty() ? std::nullopt : readImageFile(sourcePath);
    if (!file)
        return false;
    const ModelEnvironment* env = environment();
    const QString ownFolder = userDefault(QStringLiteral("kPreferencesSaveImageFolder")).toString();
    // The user's own folder needs both the setting 2 and a folder that is filled in; otherwise the
    // program's image folder is used. Without an environment that folder is empty, and the import
    // stops below.
    const bool internal =
        userDefault(QStringLiteral("kPreferencesSaveImageIn")).toInt() != 2 || ownFolder.isEmpty();
    const QString folder =
        CoverPaths::expandTilde(internal ? (env ? env->imageFolder() : QString()) : ownFolder);
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        CBDebugger::addDebug(QStringLiteral("Image path is not a directory!"));
        return false;
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        CBDebugger::addDebug(QStringLiteral("Failed to create image folder!"));
        return false;
    }
    const QString name = generateImageFileName(sourcePath);
    const QString target = QDir(folder).filePath(name);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an earlier
    // file of that name intact.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(file->bytes) != file->bytes.size() ||
        !out.commit())
        return false;
    // Setting the property last keeps it from naming a file that was never stored.
    setValueForKey(property, internal ? name : target);
    return true;
}

bool CBLookupItem::canDeleteCurrentCoverAtPath(const QString& storedValue) const
{
    if (storedValue.isEmpty())
        return false;
    if (CoverPaths::isBareName(storedValue))
        return true;
    // With no own folder set, a value holding a path is never removable.
    const QString ownFolder = userDefault(QStringLiteral("kPreferencesSaveImageFolder")).toString();
    return !ownFolder.isEmpty() && CoverPaths::isInsideFolder(storedValue, ownFolder);
}

} // namespace cv::model
