#pragma once

#include <QString>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::document::TemplateTexts
{

// The user default naming the heading of the user-defined fields in the details templates.
inline constexpr char kUDFHeaderTitleKey[] = "kPreferencesUDFHeaderTitle";

// The labels of the details templates' headings: "<localizedtemplatetexts>" holding one
// "<field id=… label=…/>" per heading. `userDefinedTitle` labels the user-defined fields'
// heading; "User Defined" when it is empty.
QString localizedTemplateTextXML(const QString& userDefinedTitle);

// The fields the templates may show, by their metadata key ("df…"), under the labels the user
// gave them: "<comicmetadata>" with one "<field name=… id=… label=…/>" per named field of the
// field-name table, then the fields that have no row there.
QString metadataXML(const CBApplicationDelegate& registry);

} // namespace cv::document::TemplateTexts
