/*
 * Describes the publisher entity, stored in the "lookup_value" table, and counts the comics that
 * point to it through "Publisher". It also replaces the pick-list manager's key and title lists
 * with versions that include the URL.
 */
#include "model/entities/CBPublisher.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBPublisher::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBPublisher>(QStringLiteral("CBPublisher"), QStringLiteral("Publisher"),
                                  &CBLookupItem::staticClassInfo())
            .table(QStringLiteral("lookup_value"), true)
            .toMany(QStringLiteral("BaseBookCollectibles"), &CBPublisher::m_baseBookCollectibles,
                    QStringLiteral("Comic"), QStringLiteral("Publisher"))
            .alias(QStringLiteral("Comics"), QStringLiteral("BaseBookCollectibles"))
            .derived(QStringLiteral("used"), &CBPublisher::used)
            .build();
    return *info;
}

// Counts the declared relationship directly; "Comics" is an alias of it and must not be added on
// top.
qint64 CBPublisher::used() const
{
    return toMany(*propertyNamed(u"BaseBookCollectibles")).size();
}

} // namespace cv::model

namespace cv::model
{

// Static functions are not virtual, so this list is found only through CBPublisher; a call through
// CBLookupItem gets the list without "URL".
QStringList CBPublisher::editLookupKeys()
{
    return {QStringLiteral("SortName"),
            QStringLiteral("DisplayName"),
            QStringLiteral("Name"),
            QStringLiteral("The"),
            QStringLiteral("URL"),
            QStringLiteral("used"),
            QStringLiteral("UniqueID"),
            QStringLiteral("Image"),
            QStringLiteral("TemplateImage"),
            QStringLiteral("ImageProcessedPath"),
            QStringLiteral("TemplateImageProcessedPath")};
}

// Seven titles, in the order of the first seven keys above.
QStringList CBPublisher::editLookupColumns()
{
    return {QStringLiteral("Sort Name"), QStringLiteral("Display Name"), QStringLiteral("Name"),
            QStringLiteral("The"),       QStringLiteral("URL"),          QStringLiteral("Used"),
            QStringLiteral("ID")};
}

} // namespace cv::model
