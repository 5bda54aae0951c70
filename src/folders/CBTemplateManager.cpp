/*
 * Builds the list of templates from files on disk and picks the current details and preview
 * variants. A scan starts from the variant files: each names its description file, the first
 * accepted one brings in the template, and later ones join it. Nothing is found until
 * refreshTemplates runs; every run replaces the sorted list, while the owning list only grows.
 * Menus and the choice of current variants work from the sorted list.
 */
#include "folders/CBTemplateManager.h"

#include "folders/TemplateKeys.h"
#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace cv
{

namespace
{

// Template files are small; anything larger is not one of ours.
constexpr qint64 kMaxTemplateFileBytes = 1024 * 1024;

void writeConsoleLine(const QString& text)
{
    qWarning().noquote() << text;
}

QString expandTilde(const QString& path)
{
    if (path == u"~")
        return QDir::homePath();
    // mid(1) keeps the slash, so "~/Styles" becomes the home path plus "/Styles"; a form such as
    // "~other/x" is returned unchanged.
    if (path.startsWith(u"~/"))
        return QDir::homePath() + path.mid(1);
    return path;
}

// The file a description names, when it stays inside the scanned folder; a name such as
// "../x.cti" or an absolute path would reach elsewhere.
QString pathInside(const QString& root, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return {};
    // Cleaning resolves ".." before the prefix test, and the added slash keeps a sibling out: with
    // root "/t/A", "../AB/x.cti" gives "/t/AB/x.cti", which begins with "/t/A" but not with
    // "/t/A/".
    const QString cleanRoot = QDir::cleanPath(root);
    const QString path = QDir::cleanPath(cleanRoot + u'/' + relative);
    return path.startsWith(cleanRoot + u'/') ? path : QString();
}

// Case and diacritics are ignored: "Cafe" finds "Café".
QString foldedForSearch(const QString& text)
{
    // Decomposing splits "é" into "e" and a combining mark, which the loop then drops; without
    // this step a precomposed letter would keep its accent.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing)
            folded += character;
    }
    return folded.toCaseFolded();
}

std::optional<XmlDocument> readTemplateFile(const QString& path)
{
    XmlLimits limits;
    limits.maxBytes = kMaxTemplateFileBytes;
    XmlParseResult parsed = XmlDocument::read(path, limits);
    if (!parsed.ok()) {
        CV_DEBUG(QStringLiteral("XML Error: %1").arg(parsed.error.message));
        return std::nullopt;
    }
    return std::move(parsed.document);
}

} // namespace

CBTemplateManager::CBTemplateManager(QString bundleFolder, TemplateSettings settings)
    : m_bundleFolder(std::move(bundleFolder))
    , m_settings(std::move(settings))
{
}

CBTemplateManager::~CBTemplateManager() = default;

void CBTemplateManager::refreshTemplates()
{
    std::vector<CBTemplateItem*> found;
    scanFolder(expandTilde(m_bundleFolder), true, found);
    if (!m_settings.userTemplateFolder.isNull())
        scanFolder(expandTilde(m_settings.userTemplateFolder), false, found);
    // A stable sort keeps templates of equal name in scan order, application folder before user
    // folder. chooseCurrentVariants takes the last match, so a user's template wins over an
    // application template of the same name.
    std::stable_sort(found.begin(), found.end(), [](const auto* left, const auto* right) {
        return left->defaultDescription() < right->defaultDescription();
    });
    m_templates = std::move(found);
    chooseCurrentVariants(m_templates);
}

void CBTemplateManager::scanFolder(const QString& root, bool isBundle,
                                   std::vector<CBTemplateItem*>& found)
{
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return;
    // Sorted, so that the order of variants does not change from one run to the next.
    QStringList variantFiles;
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).suffix() == QLatin1String(TemplateKeys::kVariantExtension))
            variantFiles.append(path);
    }
    variantFiles.sort();
    // The table lives for one folder only, so the same relative description path in both folders
    // yields two separate templates.
    FolderTable table;
    for (const QString& path : std::as_const(variantFiles))
        addVariantFile(root, path, isBundle, table, found);
}

void CBTemplateManager::addVariantFile(const QString& root, const QString& path, bool isBundle,
                                       FolderTable& table, std::vector<CBTemplateItem*>& found)
{
    CV_DEBUG(QStringLiteral("Trying to parse: %1").arg(path));
    const std::optional<XmlDocument> variantDocument = readTemplateFile(path);
    if (!variantDocument)
        return;
    std::unique_ptr<CBTemplateSubItem> variant =
        CBTemplateSubItem::itemWithXMLDocument(*variantDocument);
    if (!variant)
        return;
    const QString ctiFile = variant->CTIFile();
    if (ctiFile.isEmpty()) {
        writeConsoleLine(
            QStringLiteral("Ignoring template %1 for not having templatefilename").arg(path));
        return;
    }
    // The template was accepted earlier in this scan, so its description is not read again.
    // Rejected descriptions never enter the table; each further variant naming one tries again and
    // gets its own console line.
    if (const auto known = table.find(ctiFile); known != table.end()) {
        known->second->addSubItem(std::move(variant));
        return;
    }

    // A description outside the folder, or a stylesheet outside it, would be read from
    // wherever a variant file points; such a variant has no parent here.
    const QString ctiPath = pathInside(root, ctiFile);
    if (isBundle)
        CV_DEBUG(QStringLiteral("Trying to parse cti: %1").arg(ctiPath));
    std::unique_ptr<CBTemplateItem> item;
    if (!ctiPath.isEmpty() && QFileInfo(ctiPath).isFile()) {
        if (const std::optional<XmlDocument> description = readTemplateFile(ctiPath))
            item = CBTemplateItem::itemWithXMLDocument(*description);
    }
    const bool known = item && (item->itemType() == QLatin1String(TemplateKeys::kTypeView) ||
                                item->itemType() == QLatin1String(TemplateKeys::kTypePreview));
    // item is still null when the description lies outside the folder, is absent, cannot be read
    // or has no name. The stylesheet is judged by its path alone, and an empty name fails too.
    if (!known || pathInside(root, item->xslFile()).isEmpty()) {
        writeConsoleLine(QStringLiteral("Ignoring template %1 for not having parent").arg(path));
        return;
    }
    item->setBasePath(QDir::cleanPath(root));
    item->addSubItem(std::move(variant));
    // The table and the list take plain pointers before ownership moves to m_owned; they stay
    // valid because the template itself does not move when that vector grows.
    table.emplace(ctiFile, item.get());
    found.push_back(item.get());
    m_owned.push_back(std::move(item));
}

void CBTemplateManager::chooseCurrentVariants(const std::vector<CBTemplateItem*>& sorted)
{
    const CBTemplateItem* preview = nullptr;
    if (!m_settings.previewTemplate.isEmpty()) {
        const QString wanted = foldedForSearch(m_settings.previewTemplate);
        // Containing the setting is enough, and the last match in sorted order wins: "cafe" picks
        // "Café Small" over "Café Large".
        for (const CBTemplateItem* item : sorted) {
            if (foldedForSearch(item->defaultDescription()).contains(wanted))
                preview = item;
        }
    }
    // Without a matching template the previous preview variant stays. With one, the result is
    // taken even when no variant matches, which clears the preview.
    if (preview)
        m_previewTemplate = preview->itemWithDescription(m_settings.previewTemplateVariant);

    const CBTemplateItem* details = nullptr;
    // Unlike the preview, details need the exact name, case and accents included.
    for (const CBTemplateItem* item : sorted) {
        if (!m_settings.detailTemplate.isNull() &&
            item->defaultDescription() == m_settings.detailTemplate)
            details = item;
    }
    if (details)
        m_detailsTemplate = details->itemWithDescription(m_settings.detailTemplateVariant);
}

std::vector<const CBTemplateItem*> CBTemplateManager::templates() const
{
    return {m_templates.begin(), m_templates.end()};
}

std::vector<TemplateMenuEntry>
CBTemplateManager::templatesMenuWithType(const QString& type, const QString& templateName,
                                         const QString& variantName) const
{
    std::vector<TemplateMenuEntry> entries;
    for (const CBTemplateItem* item : m_templates) {
        if (item->itemType() != type)
            continue;
        TemplateMenuEntry entry;
        entry.title = item->defaultDescription();
        entry.item = item;
        entry.checked = item->defaultDescription() == templateName;
        for (const auto& variant : item->subItems()) {
            // A variant is marked only beneath a marked template, since different templates may
            // have variants of the same name.
            entry.variants.push_back({variant->defaultDescription(),
                                      entry.checked && variant->defaultDescription() == variantName,
                                      variant.get()});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace cv
