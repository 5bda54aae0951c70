/*
 * Reads and writes a property list whose top level is a dictionary, and moves a file that does not
 * hold one out of the way. load() tries the read first, then sorts the outcome into read, missing,
 * kept aside or stuck. Only the first of these fills the dictionary, so callers need to look at
 * the status before saving to the same path.
 */
#include "document/DictionaryFile.h"

#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace cv::document::DictionaryFile
{

namespace
{

QString describe(PropertyList::ReadError error)
{
    switch (error) {
    case PropertyList::ReadError::Unreadable:
        return QStringLiteral("it cannot be read");
    case PropertyList::ReadError::NotAPropertyList:
        return QStringLiteral("it is not a property list");
    // None arrives here when the file parsed but its top level is not a dictionary; Missing
    // arrives when exists() still finds something at the path, such as a dangling link.
    case PropertyList::ReadError::None:
    case PropertyList::ReadError::Missing:
        break;
    }
    return QStringLiteral("it holds no settings dictionary");
}

bool exists(const QString& path)
{
    // A dangling link counts: renaming a new file over it would lose where it pointed.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString asidePath(const QString& path, const QDateTime& now)
{
    const QString stamp =
        now.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QStringLiteral("%1.corrupt-%2").arg(path, stamp);
    QString candidate = base;
    // The first clash gives "-2" after the stamp, the next "-3", until a free name turns up.
    for (int n = 2; exists(candidate); ++n)
        candidate = QStringLiteral("%1-%2").arg(base).arg(n);
    return candidate;
}

Load load(const QString& path, const QDateTime& now)
{
    Load result;
    PropertyList::ReadError error = PropertyList::ReadError::None;
    const std::optional<QVariant> value = PropertyList::read(path, &error);
    if (error == PropertyList::ReadError::Missing && !exists(path))
        return result;
    if (value && value->typeId() == QMetaType::QVariantMap) {
        result.status = Load::Status::Read;
        result.dictionary = value->toMap();
        return result;
    }

    result.problem = QStringLiteral("\"%1\" was not read because %2.").arg(path, describe(error));
    result.asidePath = asidePath(path, now);
    // QFile::rename does not replace an existing file, so a name taken since asidePath() looked
    // ends in Stuck.
    if (QFile::rename(path, result.asidePath)) {
        result.status = Load::Status::KeptAside;
        CV_DEBUG(QStringLiteral("%1 It was kept as \"%2\".").arg(result.problem, result.asidePath));
    } else {
        result.status = Load::Status::Stuck;
        result.asidePath.clear();
        CV_DEBUG(QStringLiteral("%1 It could not be moved aside and is left untouched.")
                     .arg(result.problem));
    }
    return result;
}

bool save(const QString& path, const QVariantMap& dictionary)
{
    return PropertyList::write(path, dictionary);
}

} // namespace cv::document::DictionaryFile
