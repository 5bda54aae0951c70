/*
 * Translates the details of one result row into the keyword and parameter lists of a cover image
 * search. Both lists are built anew from the row on each call.
 */
#include "online/ResultImageKeywords.h"

#include "online/CBSearchResult.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace cv::ResultImageKeywords
{

namespace
{

// A detail that is missing stays a null text, so the keyword or parameter is left out.
QString detailOrNull(const CBSearchResult& row, const QString& key)
{
    return row.hasDetail(key) ? row.detail(key) : QString();
}

} // namespace

QList<CBImageKeyword> keywords(const CBSearchResult& row)
{
    QString series = detailOrNull(row, u"seriesTitle"_s);
    // An issue listed below its series may lack the series title, so the parent row supplies it.
    if (series.isNull() && row.parentResult())
        series = detailOrNull(*row.parentResult(), u"seriesTitle"_s);
    QList<CBImageKeyword> list{{u"series"_s, series},
                               {u"issue"_s, detailOrNull(row, u"issueNumber"_s)}};
    // The first four digits in a row are taken as the year, wherever they stand: "2011-06-15" and
    // "June 2011" both give 2011. Without such a run no year keyword is added.
    static const QRegularExpression year(u"(\\d{4})"_s);
    const QRegularExpressionMatch match = year.match(row.detail(u"issueDate"_s));
    if (match.hasMatch())
        list.append({u"publicationyear"_s, match.captured(1)});
    list.append({u"title"_s, detailOrNull(row, u"issueTitle"_s), false});
    return list;
}

QList<CBImageParam> params(const CBSearchResult& row)
{
    const QString tavID = row.tavID();
    // An empty id is turned into a null text, the same mark detailOrNull() uses for a missing
    // detail.
    return {{u"tavcomicid"_s, tavID.isEmpty() ? QString() : tavID},
            {u"tavseriesid"_s, detailOrNull(row, u"seriesID"_s)},
            {u"barcode"_s, detailOrNull(row, u"issueBarcode"_s)},
            {u"seriestitle"_s, detailOrNull(row, u"seriesTitle"_s)},
            {u"issuenr"_s, detailOrNull(row, u"issueNumber"_s)},
            {u"issueext"_s, detailOrNull(row, u"issueExtension"_s)}};
}

} // namespace cv::ResultImageKeywords
