/*
 * Answers the cover views' roles by casting a row's object to a comic and reading the one value
 * asked for. Nothing is cached here, so each call reads the comic again.
 */
#include "mainwindow/list/CoverRoles.h"

#include "mainwindow/ItemListRoles.h"
#include "model/entities/CBComic.h"

#include <QDateTime>

namespace cv::mainwindow
{

namespace
{

QString seriesNameOf(const model::CBComic& comic)
{
    // A missing series, or a value of another type, makes the cast null and the name empty, and
    // the card title then falls back to the comic's full title.
    const auto* series =
        dynamic_cast<const model::Reflectable*>(comic.valueForKey(u"Series").toObject());
    return series ? series->valueForKey(u"DisplayName").toString() : QString();
}

} // namespace

QVariant coverRoleData(const model::Reflectable& object, int role)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(&object);
    if (!comic)
        return {};
    switch (role) {
    case CoverPathRole:
        // The front cover, else the preview art; empty when the comic has neither.
        return comic->frontCoverImageLocation();
    case CardTitleRole: {
        const QString series = seriesNameOf(*comic);
        return series.isEmpty() ? comic->fullTitleString() : series;
    }
    case CardIssueRole:
        return comic->issueFull().toString();
    case CardYearRole: {
        const QDateTime date = comic->releaseDate();
        // Without a valid date the year is left blank.
        return date.isValid() ? QString::number(date.date().year()) : QString();
    }
    case FirstLetterRole:
        return comic->alphabetBarFirstLetter();
    default:
        return {};
    }
}

} // namespace cv::mainwindow
