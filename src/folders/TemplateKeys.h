#pragma once

namespace cv::TemplateKeys
{

// User-default keys of the details and preview templates.
inline constexpr char kDefaultDetailTemplate[] = "kPreferencesDefaultDetailTemplate";
inline constexpr char kDefaultDetailTemplateVariant[] = "kPreferencesDefaultDetailTemplateVariant";
inline constexpr char kDefaultPreviewTemplate[] = "kPreferencesDefaultPreviewTemplate";
inline constexpr char kDefaultPreviewTemplateVariant[] =
    "kPreferencesDefaultPreviewTemplateVariant";
inline constexpr char kUserTemplateFolder[] = "kPreferencesUserTemplateFolder";

// Template types of a description file.
inline constexpr char kTypeView[] = "view";
inline constexpr char kTypePreview[] = "preview";

// Extensions of the variant and description files.
inline constexpr char kVariantExtension[] = "csi";
inline constexpr char kDescriptionExtension[] = "cti";

} // namespace cv::TemplateKeys
