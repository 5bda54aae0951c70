#pragma once

#include "folders/CBTemplateSubItem.h"

#include <QString>

#include <memory>
#include <vector>

namespace cv
{

class XmlDocument;

// One details or preview template: an XSL stylesheet with its style variants, found in a
// template folder. File names are relative to that folder's root (basePath).
class CBTemplateItem
{
public:
    // Builds a template from a parsed description file ("template_info"); none without a name.
    static std::unique_ptr<CBTemplateItem> itemWithXMLDocument(const XmlDocument& document);

    CBTemplateItem(const CBTemplateItem&) = delete;
    CBTemplateItem& operator=(const CBTemplateItem&) = delete;

    QString defaultDescription() const { return m_description; }
    QString templateDescription() const { return m_description; }
    QString xslFile() const { return m_xslFile; }
    // "view" or "preview" for a template the registry keeps.
    QString itemType() const { return m_itemType; }
    bool supportThumbnails() const { return m_supportThumbnails; }
    bool supportImages() const { return m_supportImages; }

    QString basePath() const { return m_basePath; }
    void setBasePath(const QString& path) { m_basePath = path; }

    // Takes the variant and makes this template its parent.
    void addSubItem(std::unique_ptr<CBTemplateSubItem> variant);
    const std::vector<std::unique_ptr<CBTemplateSubItem>>& subItems() const { return m_subItems; }

    // The last variant whose name matches `pattern`, a case-insensitive wildcard ("*" any run,
    // "?" one character); none when nothing matches.
    const CBTemplateSubItem* itemWithDescription(const QString& pattern) const;

    // For the debug log.
    QString description() const;

private:
    CBTemplateItem() = default;

    QString m_description;
    QString m_xslFile;
    QString m_itemType;
    bool m_supportThumbnails = false;
    bool m_supportImages = false;
    QString m_basePath;
    std::vector<std::unique_ptr<CBTemplateSubItem>> m_subItems;
};

} // namespace cv
