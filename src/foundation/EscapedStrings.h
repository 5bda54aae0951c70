#pragma once

#include <QString>

namespace cv::EscapedStrings
{

// Text made safe as the content of an XML element or attribute value. Earlier escaping is undone
// first, so that escaping an escaped text does not escape it twice.
QString escapedXMLString(const QString& text);

// Text for the inside of a CDATA section: entities undone, every "]]>" split across sections.
QString realEscapedXMLString(const QString& text);

// realEscapedXMLString wrapped in one CDATA section.
QString cdataEscapedXMLString(const QString& text);

// Every "%20" turned back into a space, then removeControlCharacters.
QString escapeWhiteSpaces(const QString& text);

// Removes control and format characters (categories Cc and Cf) except tab, line feed, carriage
// return and next line, and every other character XML 1.0 forbids.
QString removeControlCharacters(const QString& text);

// Decodes the five named XML entities (any letter case) and numeric character references;
// anything else is kept as it is. A "&#" not followed by a number writes a console line.
QString stringByDecodingHTMLEntities(const QString& text);

// Repairs text that was encoded to UTF-8 twice: the bytes read as UTF-8, narrowed to Latin-1 and
// read as UTF-8 again. Null when a pointer is null or either step fails.
QString getStringFromCString(const char* bytes);

} // namespace cv::EscapedStrings
