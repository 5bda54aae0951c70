#pragma once

#include <QString>

#include <memory>

namespace cv
{

class CBTemplateItem;
class XmlDocument;

// One style variant of a details or preview template: a CSS file applied to the template's
// output. The template owns its variants; a variant refers back to it.
class CBTemplateSubItem
{
public:
    // Builds a variant from a parsed variant file ("stylesheet_info"); none without a name.
    static std::unique_ptr<CBTemplateSubItem> itemWithXMLDocument(const XmlDocument& document);

    QString defaultDescription() const { return m_description; }
    QString cssFile() const { return m_cssFile; }
    // The description file's path as the variant file gives it, relative to the scanned folder.
    QString CTIFile() const { return m_ctiFile; }

    const CBTemplateItem* parent() const { return m_parent; }
    void setParent(const CBTemplateItem* parent) { m_parent = parent; }

    // For the debug log.
    QString description() const;

private:
    CBTemplateSubItem() = default;

    QString m_description;
    QString m_cssFile;
    QString m_ctiFile;
    const CBTemplateItem* m_parent = nullptr;
};

} // namespace cv
