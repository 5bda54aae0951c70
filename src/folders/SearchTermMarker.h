#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cv
{

// The class of the element that marks the quick-search term in the details page; the
// templates' style sheets give it its look.
inline constexpr char kSearchResultClass[] = "searchresult";

// Marks the quick-search term in a rendered details page (UTF-8 HTML): in each element of the
// body, the first text that contains the term (ignoring case) gets its first occurrence wrapped
// in <span class="searchresult">. Only text is ever split, never a tag or an attribute. An
// element whose own markup holds a link, a local file, an image or a style address is left
// alone, so addresses are never marked. An empty term gives the page back unchanged.
QByteArray markSearchTerm(QByteArrayView html, const QString& term);

} // namespace cv
