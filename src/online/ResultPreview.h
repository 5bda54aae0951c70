#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace cv
{

class CBSearchResult;

// The preview of a result row in the add window: the page for a row with details (its item XML
// under the preview template's stylesheet instruction) or the small page that offers to fetch
// them, and what a click in the preview may do. Reply texts are never trusted: they are escaped
// into the page, a downloaded cover gets a name of our own inside the preview folder, and only
// web and mail addresses are handed to the system.
namespace ResultPreview
{

struct Template {
    QString basePath; // the template's folder
    QString xslFile;
    QString cssFile;
};

// The page XML of a row with details; empty when the details do not parse. A "<format>" element
// gets the row's preview art as a "<coverfront>" sibling before it when the item has no front
// cover of its own.
QByteArray detailsPage(const QString& detailXML, const QString& previewArt, const Template& style,
                       const QString& baseTag = QStringLiteral("comic"),
                       const QString& labelsXML = {});

// The page of a row without details (or of no row): the fetch link with the row's description
// when `canFetch`, else an empty page.
QByteArray fetchOfferPage(const QString& description, bool canFetch, const QString& cssFile);

enum class LinkAction {
    Ignore,
    DownloadFrontCover,
    DownloadBackCover,
    DownloadCover,
    SearchCover,
    FetchDetails,
    ShowImage,
    OpenExternally,
};
// What a click on `link` (enclosing the image `image`, if any) does.
LinkAction linkAction(const QUrl& link, const QUrl& image, bool downloadRunning);
// Only web and mail addresses leave the program.
bool mayOpenExternally(const QUrl& address);

// Where a downloaded cover is saved: a new unique name inside `previewFolder` that keeps only a
// harmless extension of the suggested name; never outside the folder.
QString coverDestination(const QString& previewFolder, const QString& suggestedName);

} // namespace ResultPreview

} // namespace cv
