#pragma once

#include <QByteArray>
#include <QString>

namespace cv
{

class CBSearchResult;
class CBTemplateSubItem;

namespace document
{
struct QueuedSearch;
}

// The two pages of the link window, in the preview template: the local item as it is stored, and
// the selected match from its details reply (or, before its details are in, a link that fetches
// them). Reply data is never trusted: it is written into the page through an XML writer, so
// markup in a reply stays text, and the placeholder page escapes the description.
namespace LinkPreviewPages
{

// The link that asks for the selected match's details.
inline constexpr char kViewLocalLink[] = "http://viewlocal.html";

// The page XML (with its stylesheet instruction) of a details reply: its item list with the
// template's metadata. A preview art address is given as the front cover when the reply has
// none. Empty when the reply does not parse or holds no item list.
QByteArray resultPageXml(const QString& detailXML, const CBTemplateSubItem& variant);
// The details reply a result shows: its own, else its first child's.
QString detailXMLOf(const CBSearchResult& result);
// The page of a result without details (or of none).
QByteArray placeholderHtml(const CBSearchResult* result, const CBTemplateSubItem& variant);
// The page XML of the local item (or section) a link query was made for; empty without one.
QByteArray localPageXml(const document::QueuedSearch& target, const CBTemplateSubItem& variant);

} // namespace LinkPreviewPages

} // namespace cv
