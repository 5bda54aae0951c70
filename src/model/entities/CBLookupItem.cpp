#include "model/entities/CBLookupItem.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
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

const QString kTitleSort = QStringLiteral("kPreferencesTitleSort");

// The part of a file name made of the source's own name: lower case, at most 25 characters,
// every run of characters outside [a-zA-Z0-9_-] as one "_".
QString fileNamePart(const QString& text)
{
    static const QRegularExpression others(QStringLiteral("([^a-zA-Z0-9_\\-]+)"));
    QString part = text.toLower().left(25);
    part.replace(others, QStringLiteral("_"));
    return part;
}

} // namespace

QString genericFolderIconPath()
{
    return QStringLiteral(":/bundle/Images/GenericFolderIcon-16x16.png");
}

const ClassInfo& CBLookupItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLookupItem>(QStringLiteral("CBLookupItem"), QString(),
                                   &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("DisplayName"), &CBLookupItem::m_displayName)
            .indexed()
            .attr(QStringLiteral("Name"), &CBLookupItem::m_name)
            .attr(QStringLiteral("The"), &CBLookupItem::m_the)
            .attr(QStringLiteral("SortName"), &CBLookupItem::m_sortName)
            .attr(QStringLiteral("Image"), &CBLookupItem::m_image)
            .attr(QStringLiteral("TemplateImage"), &CBLookupItem::m_templateImage)
            .attr(QStringLiteral("ImageUrl"), &CBLookupItem::m_imageUrl)
            .attr(QStringLiteral("URL"), &CBLookupItem::m_uRL)
            .selfAlias(QStringLiteral("Delegate"))
            .derived(QStringLiteral("theSortName"), &CBLookupItem::theSortName,
                     {QStringLiteral("SortName"), QStringLiteral("DisplayName")})
            .derived(QStringLiteral("firstLetter"), &CBLookupItem::firstLetter,
                     {QStringLiteral("theSortName")})
            .derived(QStringLiteral("used"), &CBLookupItem::used)
            .derived(QStringLiteral("ImageProcessedPath"), &CBLookupItem::ImageProcessedPath,
                     {QStringLiteral("Image")})
            .derived(QStringLiteral("TemplateImageProcessedPath"),
                     &CBLookupItem::TemplateImageProcessedPath, {QStringLiteral("TemplateImage")})
            .op(QStringLiteral("updateSortName"), &CBLookupItem::updateSortName)
            .op(QStringLiteral("generateFieldsFromDisplayName"),
                &CBLookupItem::generateFieldsFromDisplayName)
            .op(QStringLiteral("generateDisplayNameFromFields"),
                &CBLookupItem::generateDisplayNameFromFields)
            .op(QStringLiteral("toXML:"), &CBLookupItem::toXML)
            .build();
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

QStringList CBLookupItem::editLookupColumns()
{
    return {QStringLiteral("Sort Name"), QStringLiteral("Display Name"), QStringLiteral("Name"),
            QStringLiteral("The"),       QStringLiteral("Used"),         QStringLiteral("ID")};
}

void CBLookupItem::setDisplayName(const QString& text)
{
    assign(&CBLookupItem::m_displayName, text);
}
void CBLookupItem::setName(const QString& text)
{
    assign(&CBLookupItem::m_name, text);
}
void CBLookupItem::setThe(const QString& text)
{
    assign(&CBLookupItem::m_the, text);
}
void CBLookupItem::setSortName(const QString& text)
{
    assign(&CBLookupItem::m_sortName, text);
}
void CBLookupItem::setImage(const QString& text)
{
    assign(&CBLookupItem::m_image, text);
}
void CBLookupItem::setTemplateImage(const QString& text)
{
    assign(&CBLookupItem::m_templateImage, text);
}

QStringList CBLookupItem::articles() const
{
    return userDefault(kTitleSort).toStringList();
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
    setName(rest);
    updateSortName();
}

void CBLookupItem::generateDisplayNameFromFields()
{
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
    return text.isEmpty() ? QString() : text.left(text.at(0).isHighSurrogate() ? 2 : 1);
}

qint64 CBLookupItem::used() const
{
    return valueForKey(u"Collectibles").toObjects().size();
}

QString pickListImagePath(const QString& stored, const QString& imageFolder)
{
    const QString path = CoverPaths::expandTilde(stored);
    if (QFileInfo(path).fileName() != path || imageFolder.isEmpty())
        return path;
    return QDir(imageFolder).filePath(path);
}

QString CBLookupItem::processedPath(const QString& stored) const
{
    const ModelEnvironment* env = environment();
    return pickListImagePath(stored, env ? env->imageFolder() : QString());
}

QString CBLookupItem::ImageProcessedPath() const
{
    return Image().isEmpty() ? genericFolderIconPath() : processedPath(Image());
}

QString CBLookupItem::TemplateImageProcessedPath() const
{
    return TemplateImage().isEmpty() ? TemplateImage() : processedPath(TemplateImage());
}

QString CBLookupItem::generateImageFileName(const QString& sourcePath) const
{
    return QStringLiteral("%1__%2.jpg")
        .arg(uniqueID())
        .arg(fileNamePart(QFileInfo(sourcePath).fileName()));
}

QString CBLookupItem::boxsetgenerateImageFileName(int tag) const
{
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
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(file->bytes) != file->bytes.size() ||
        !out.commit())
        return false;
    setValueForKey(property, internal ? name : target);
    return true;
}

bool CBLookupItem::canDeleteCurrentCoverAtPath(const QString& storedValue) const
{
    if (storedValue.isEmpty())
        return false;
    if (CoverPaths::isBareName(storedValue))
        return true;
    const QString ownFolder = userDefault(QStringLiteral("kPreferencesSaveImageFolder")).toString();
    return !ownFolder.isEmpty() && CoverPaths::isInsideFolder(storedValue, ownFolder);
}

QString CBLookupItem::xmlContent() const
{
    QString xml = QStringLiteral("<id>%1</id>").arg(uniqueID());
    auto element = [&xml](const char* name, const QString& text) {
        if (!text.isEmpty())
            xml += QStringLiteral("<%1>%2</%1>")
                       .arg(QLatin1String(name), EscapedStrings::escapedXMLString(text));
    };
    element("displayname", DisplayName());
    element("sortname", theSortName());
    if (!Image().isEmpty())
        element("image", ImageProcessedPath());
    if (!TemplateImage().isEmpty())
        element("templateimage", TemplateImageProcessedPath());
    return xml;
}

QString CBLookupItem::toXML(const QString& elementName) const
{
    if (elementName.isEmpty())
        return xmlContent();
    return QStringLiteral("<%1>%2</%1>").arg(elementName, xmlContent());
}

} // namespace cv::model
