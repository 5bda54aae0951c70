#pragma once

#include <QString>

namespace cv
{

class CBSearchResult;

// Points the front cover of an issue's detail XML at a picture on this computer (one the user
// chose in the cover image search), so that adding the issue takes that picture.
namespace DetailXmlCover
{

// The detail XML with the text of its last front-cover element replaced by the file's address
// ("file://" and the path percent-escaped in UTF-8); without one, a new "coverfront" element
// becomes the first child of the last item element. A null text when the XML does not parse or
// has no item element: the caller keeps what it had.
QString withNewFrontCover(const QString& detailXML, const QString& filePath);

// Rewrites the result's detail XML as above; nothing changes when it does not parse.
void setNewFrontCover(CBSearchResult& result, const QString& filePath);

} // namespace DetailXmlCover

} // namespace cv
