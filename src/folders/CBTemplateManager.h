#pragma once

#include "folders/CBTemplateItem.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace cv
{

// What the registry reads from the user defaults when it scans. A null text is a missing
// setting.
struct TemplateSettings {
    QString detailTemplate;
    QString detailTemplateVariant;
    QString previewTemplate;
    QString previewTemplateVariant;
    // The user's own template folder; may begin with "~". Null: no user folder.
    QString userTemplateFolder;
};

// A template's entry of a template menu: marked when it is the chosen template, with one entry
// per variant.
struct TemplateMenuEntry {
    struct Variant {
        QString title;
        bool checked = false;
        const CBTemplateSubItem* variant = nullptr;
    };

    QString title;
    bool checked = false;
    const CBTemplateItem* item = nullptr;
    std::vector<Variant> variants;
};

// The registry of details and preview templates: finds them in the application's template
// folder and in the user's, keeps them with their variants and holds the current details and
// preview variants. The application makes one and keeps it for the whole run; the windows that
// let the user choose a variant set it here and write the settings themselves.
class CBTemplateManager
{
public:
    // `bundleFolder` is the application's own "Templates" folder.
    CBTemplateManager(QString bundleFolder, TemplateSettings settings);
    ~CBTemplateManager();
    CBTemplateManager(const CBTemplateManager&) = delete;
    CBTemplateManager& operator=(const CBTemplateManager&) = delete;

    // Scans both folders afresh and chooses the current variants from the settings. Variants
    // handed out before stay valid until the registry is destroyed.
    void refreshTemplates();

    // All templates sorted by name.
    std::vector<const CBTemplateItem*> templates() const;

    const CBTemplateSubItem* detailsTemplate() const { return m_detailsTemplate; }
    void setDetailsTemplate(const CBTemplateSubItem* variant) { m_detailsTemplate = variant; }
    const CBTemplateSubItem* previewTemplate() const { return m_previewTemplate; }
    void setPreviewTemplate(const CBTemplateSubItem* variant) { m_previewTemplate = variant; }

    // One entry per template of exactly that type, in registry order, marked against the
    // stored template and variant names.
    std::vector<TemplateMenuEntry> templatesMenuWithType(const QString& type,
                                                         const QString& templateName,
                                                         const QString& variantName) const;

private:
    using FolderTable = std::map<QString, CBTemplateItem*>;

    void scanFolder(const QString& root, bool isBundle, std::vector<CBTemplateItem*>& found);
    void addVariantFile(const QString& root, const QString& path, bool isBundle, FolderTable& table,
                        std::vector<CBTemplateItem*>& found);
    void chooseCurrentVariants(const std::vector<CBTemplateItem*>& sorted);

    const QString m_bundleFolder;
    const TemplateSettings m_settings;
    // Every template ever found, so that variants handed out outlive a rescan.
    std::vector<std::unique_ptr<CBTemplateItem>> m_owned;
    std::vector<CBTemplateItem*> m_templates;
    const CBTemplateSubItem* m_detailsTemplate = nullptr;
    const CBTemplateSubItem* m_previewTemplate = nullptr;
};

} // namespace cv
