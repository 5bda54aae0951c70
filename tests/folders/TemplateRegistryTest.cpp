/*
 * Builds template folders on disk, lets CBTemplateManager scan them and checks which templates,
 * variants, choices and menus result. A .cti file describes a template and a .csi file describes a
 * variant that names its .cti by path; a template is listed through the variants that refer to it.
 * Files must be written before the scan, since the manager is filled by refreshTemplates. The last
 * test runs the same code on the shipped templates with the shipped defaults.
 */
#include "folders/CBTemplateManager.h"
#include "folders/TemplateKeys.h"
#include "foundation/MessageCapture.h"
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// Creates the missing folders first, so callers can write to paths such as Sub/view.cti straight
// away.
void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion leaves only this helper. The calling test is marked as failed but goes on
    // with the file missing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The French description comes before the English one, so a reader that takes the first element
// would report "Nom". Thumbnails say "yes" and images say "Yes", to pin down that the value is
// compared with its case.
void writeDescription(const QString& path, const QString& name, const QString& type,
                      const QString& xsl = u"view.xsl"_s)
{
    // The placeholders follow the order in the XML and not that of the parameters: type is %1,
    // name is %2 and the style sheet is %3.
    writeFile(path, uR"(<?xml version="1.0" encoding="UTF-8"?>
<template_info><template_type>%1</template_type><description language="fr">Nom</description>
<description language="en">%2</description><filename>%3</filename>
<supports_thumbnails>yes</supports_thumbnails><supports_images>Yes</supports_images></template_info>)"_s
                        .arg(type, name, xsl));
}

// The cti argument is a path relative to the scanned root and not to the variant's own folder,
// hence "Sub/view.cti" for a variant that lies in Sub itself.
void writeVariant(const QString& path, const QString& name, const QString& cti,
                  const QString& css = u"style.css"_s)
{
    writeFile(path, uR"(<?xml version="1.0" encoding="UTF-8"?>
<stylesheet_info><description language="en">%1</description><filename>%2</filename>
<templatefilename>%3</templatefilename></stylesheet_info>)"_s.arg(name, css, cti));
}

QStringList namesOf(const std::vector<const CBTemplateItem*>& items)
{
    QStringList names;
    for (const CBTemplateItem* item : items)
        names.append(item->defaultDescription());
    return names;
}

QStringList variantNamesOf(const CBTemplateItem& item)
{
    QStringList names;
    for (const auto& variant : item.subItems())
        names.append(variant->defaultDescription());
    return names;
}

// Gives each test two fresh temporary folders, which are deleted with the fixture. The message
// capture is a member too, so it is in place before any scan and sees the lines a scan prints.
class TemplateRegistry : public testing::Test
{
protected:
    QString bundle() const { return m_bundle.path(); }
    QString user() const { return m_user.path(); }

    // Scans the bundle folder alone unless the settings name a user folder. The manager is
    // returned by pointer and owns the items, so it must outlive every item pointer taken from it.
    std::unique_ptr<CBTemplateManager> scan(TemplateSettings settings = {})
    {
        auto manager = std::make_unique<CBTemplateManager>(bundle(), std::move(settings));
        manager->refreshTemplates();
        return manager;
    }

    QTemporaryDir m_bundle;
    QTemporaryDir m_user;
    test::MessageCapture messages;
};

// Two variants that name the same description must share one template instead of each creating its
// own.
TEST_F(TemplateRegistry, VariantsNamingOneDescriptionMakeOneTemplateBasedAtTheScannedRoot)
{
    writeDescription(bundle() + u"/Sub/view.cti"_s, u"Classic"_s, u"view"_s);
    writeVariant(bundle() + u"/Sub/a-light.csi"_s, u"Light"_s, u"Sub/view.cti"_s, u"light.css"_s);
    writeVariant(bundle() + u"/Sub/b-dark.csi"_s, u"Dark"_s, u"Sub/view.cti"_s, u"dark.css"_s);
    // A file with another extension in the same folder must not turn up as a variant or a
    // template.
    writeFile(bundle() + u"/Sub/notes.txt"_s, u"not a variant"_s);

    const auto manager = scan();
    const auto templates = manager->templates();
    ASSERT_EQ(templates.size(), 1u);
    const CBTemplateItem& item = *templates.front();
    EXPECT_EQ(item.defaultDescription(), u"Classic"_s);
    EXPECT_EQ(item.itemType(), u"view"_s);
    EXPECT_EQ(item.xslFile(), u"view.xsl"_s);
    EXPECT_TRUE(item.supportThumbnails());
    // The description file says "Yes" with a capital, which does not count.
    EXPECT_FALSE(item.supportImages()); // only exactly "yes"
    // The base is the scanned root even though the description lies in Sub. Paths read from the
    // files are resolved against this folder, as the test of the shipped templates does.
    EXPECT_EQ(item.basePath(), QDir::cleanPath(bundle()));
    // Variants come in file name order, a-light before b-dark. The names themselves would sort the
    // other way round, Dark before Light.
    EXPECT_EQ(variantNamesOf(item), QStringList({u"Light"_s, u"Dark"_s}));
    EXPECT_EQ(item.subItems()[1]->cssFile(), u"dark.css"_s);
    EXPECT_EQ(item.subItems()[1]->CTIFile(), u"Sub/view.cti"_s);
    // The back pointer leads to the same object that is listed, so a chosen variant is enough to
    // reach its template.
    EXPECT_EQ(item.subItems()[1]->parent(), &item);
    EXPECT_EQ(item.description(),
              u"Style: Classic XSL: view.xsl Type: view\nStyle: Light CSS: light.css\n"
              u"Style: Dark CSS: dark.css"_s);
}

// A variant is kept only if its path leads to a usable description in the folder it was found in.
// The others vanish from the list, and the reason is printed with the full path of the variant.
TEST_F(TemplateRegistry, VariantsWithoutAParentOrDescriptionPathAreDroppedWithAConsoleLine)
{
    writeDescription(bundle() + u"/view.cti"_s, u"Classic"_s, u"view"_s);
    writeVariant(bundle() + u"/ok.csi"_s, u"Light"_s, u"view.cti"_s);
    // The description is well formed, but its type "print" is not accepted, so both of its
    // variants count as having no parent.
    writeDescription(bundle() + u"/odd.cti"_s, u"Odd"_s, u"print"_s);
    writeVariant(bundle() + u"/odd1.csi"_s, u"One"_s, u"odd.cti"_s);
    writeVariant(bundle() + u"/odd2.csi"_s, u"Two"_s, u"odd.cti"_s);
    writeVariant(bundle() + u"/lost.csi"_s, u"Lost"_s, u"missing.cti"_s);
    writeVariant(bundle() + u"/bare.csi"_s, u"Bare"_s, QString());
    // The path leaves the scanned folder, while view.cti lies directly inside it, so it must not
    // be found by this route.
    writeVariant(bundle() + u"/escape.csi"_s, u"Escape"_s, u"../view.cti"_s);
    // The XML is cut off in the middle of a tag, so it fails in the parser before any parent is
    // looked for.
    writeFile(bundle() + u"/broken.csi"_s, u"<stylesheet_info><description"_s);
    // The user folder does not see the bundle's description files.
    writeVariant(user() + u"/mine.csi"_s, u"Mine"_s, u"view.cti"_s);

    TemplateSettings settings;
    settings.userTemplateFolder = user();
    const auto manager = scan(settings);

    // Stops here if the list is wrong, because front() on an empty list would be undefined.
    ASSERT_EQ(namesOf(manager->templates()), QStringList({u"Classic"_s}));
    EXPECT_EQ(variantNamesOf(*manager->templates().front()), QStringList({u"Light"_s}));
    const QStringList lines = messages.lines();
    // odd1 and odd2 name the same rejected description, and each of them still gets its own line.
    for (const QString& orphan :
         {bundle() + u"/odd1.csi"_s, bundle() + u"/odd2.csi"_s, bundle() + u"/lost.csi"_s,
          bundle() + u"/escape.csi"_s, user() + u"/mine.csi"_s}) {
        EXPECT_TRUE(lines.contains(u"Ignoring template %1 for not having parent"_s.arg(orphan)))
            << orphan.toStdString();
    }
    // An empty path has its own message, different from that for a path that leads nowhere.
    EXPECT_TRUE(lines.contains(
        u"Ignoring template %1 for not having templatefilename"_s.arg(bundle() + u"/bare.csi"_s)));
    // A malformed variant file only reaches the debug log.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u"broken.csi"_s)) << line.toStdString();
}

// The two choices use different rules: a preview name need only be contained in the template's
// name, without regard to case or accents, while a details name must match exactly. Variant names
// may hold wildcards in both.
TEST_F(TemplateRegistry, ChoosesPreviewByContainedNameAndDetailsByExactName)
{
    writeDescription(bundle() + u"/a.cti"_s, u"Alpha Preview"_s, u"preview"_s);
    writeVariant(bundle() + u"/a.csi"_s, u"Plain"_s, u"a.cti"_s);
    // The accent makes this name match "preview" only when diacritics are ignored. It also matches
    // after Alpha Preview, which shows that the last match wins.
    writeDescription(bundle() + u"/b.cti"_s, u"Beta Préview"_s, u"preview"_s);
    writeVariant(bundle() + u"/b1.csi"_s, u"Blue"_s, u"b.cti"_s);
    writeVariant(bundle() + u"/b2.csi"_s, u"Green"_s, u"b.cti"_s);
    writeDescription(bundle() + u"/c.cti"_s, u"Classic"_s, u"view"_s);
    writeVariant(bundle() + u"/c1.csi"_s, u"Light"_s, u"c.cti"_s);
    writeVariant(bundle() + u"/c2.csi"_s, u"Dark"_s, u"c.cti"_s);
    // "Classic Wide" contains "Classic", so a details choice made by containment would take this
    // one in the cases that expect plain Classic.
    writeDescription(user() + u"/d.cti"_s, u"Classic Wide"_s, u"view"_s);
    writeVariant(user() + u"/d.csi"_s, u"Light"_s, u"d.cti"_s);

    struct Case {
        const char* name;
        QString detail, detailVariant, preview, previewVariant;
        QString expectDetail, expectDetailVariant, expectPreview, expectPreviewVariant;
    };
    const QString none;
    // With "*" every variant matches and the last one is taken: Dark for Classic, and Plain for
    // Alpha Preview, which has just one. "L?ght" stands for Light with any single character in
    // second place. When the template or the variant is not found the result is null, and no other
    // template takes its place.
    const std::vector<Case> cases = {
        {"last containing name wins, diacritics and case ignored", u"Classic"_s, u"Dark"_s,
         u"preview"_s, u"blue"_s, u"Classic"_s, u"Dark"_s, u"Beta Préview"_s, u"Blue"_s},
        {"a star picks the last variant", u"Classic"_s, u"*"_s, u"Alpha"_s, u"*"_s, u"Classic"_s,
         u"Dark"_s, u"Alpha Preview"_s, u"Plain"_s},
        {"details need the exact name", u"classic"_s, u"Light"_s, u"Gamma"_s, u"*"_s, none, none,
         none, none},
        {"the user folder's templates take part", u"Classic Wide"_s, u"L?ght"_s, none, none,
         u"Classic Wide"_s, u"Light"_s, none, none},
        {"missing settings choose nothing", none, none, none, none, none, none, none, none},
        {"an unknown variant chooses nothing", u"Classic"_s, u"Sepia"_s, u""_s, u"*"_s, none, none,
         none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are filled by position: details name and variant, preview name and variant,
        // then the user folder. Swapping two of these strings would still compile.
        const auto manager = scan({c.detail, c.detailVariant, c.preview, c.previewVariant, user()});
        const CBTemplateSubItem* details = manager->detailsTemplate();
        const CBTemplateSubItem* preview = manager->previewTemplate();
        // A null choice is compared as an empty string, so one table can hold both found and
        // missing templates.
        EXPECT_EQ(details ? details->parent()->defaultDescription() : none, c.expectDetail);
        EXPECT_EQ(details ? details->defaultDescription() : none, c.expectDetailVariant);
        EXPECT_EQ(preview ? preview->parent()->defaultDescription() : none, c.expectPreview);
        EXPECT_EQ(preview ? preview->defaultDescription() : none, c.expectPreviewVariant);
    }
}

// A menu lists one type and ticks an entry by name. A variant is ticked only inside the ticked
// template, since variant names such as Dark occur in several.
TEST_F(TemplateRegistry, MenusListTheTemplatesOfOneTypeMarkedByTheStoredNames)
{
    writeDescription(bundle() + u"/b.cti"_s, u"Beta"_s, u"view"_s);
    writeVariant(bundle() + u"/b1.csi"_s, u"Light"_s, u"b.cti"_s);
    writeVariant(bundle() + u"/b2.csi"_s, u"Dark"_s, u"b.cti"_s);
    writeDescription(bundle() + u"/a.cti"_s, u"Alpha"_s, u"view"_s);
    writeVariant(bundle() + u"/a1.csi"_s, u"Dark"_s, u"a.cti"_s);
    writeDescription(bundle() + u"/p.cti"_s, u"Peek"_s, u"preview"_s);
    writeVariant(bundle() + u"/p1.csi"_s, u"Blue"_s, u"p.cti"_s);
    const auto manager = scan();

    // Alpha comes before Beta although it was written later, and Peek is left out because its type
    // is preview.
    const auto menu = manager->templatesMenuWithType(u"view"_s, u"Beta"_s, u"Dark"_s);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].title, u"Alpha"_s);
    EXPECT_FALSE(menu[0].checked);
    EXPECT_FALSE(menu[0].variants[0].checked); // same variant name, other template
    EXPECT_EQ(menu[1].title, u"Beta"_s);
    EXPECT_TRUE(menu[1].checked);
    ASSERT_EQ(menu[1].variants.size(), 2u);
    EXPECT_FALSE(menu[1].variants[0].checked);
    EXPECT_TRUE(menu[1].variants[1].checked);
    // The entry points at the registry's own variant and not at a copy, so it is valid only as
    // long as the manager keeps that item.
    EXPECT_EQ(menu[1].variants[1].variant, menu[1].item->subItems()[1].get());

    // The type is compared with its case, and a type without templates gives an empty menu.
    EXPECT_TRUE(manager->templatesMenuWithType(u"View"_s, {}, {}).empty());
    EXPECT_TRUE(manager->templatesMenuWithType(u"print"_s, {}, {}).empty());
}

// Ties the default settings to the files they name: renaming a shipped template or variant without
// changing Defaults.plist fails here.
TEST(ShippedTemplates, RegisteredDefaultsChooseTheShippedViewAndPreview)
{
    QFile file(QStringLiteral(CV_RESOURCES_DIR "/Defaults.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A file that cannot be parsed becomes an empty map. The settings are then empty, nothing is
    // chosen and the null checks below report it.
    const QVariantMap defaults = PropertyList::parse(file.readAll()).value_or(QVariant()).toMap();
    TemplateSettings settings;
    settings.detailTemplate = defaults.value(TemplateKeys::kDefaultDetailTemplate).toString();
    settings.detailTemplateVariant =
        defaults.value(TemplateKeys::kDefaultDetailTemplateVariant).toString();
    settings.previewTemplate = defaults.value(TemplateKeys::kDefaultPreviewTemplate).toString();
    settings.previewTemplateVariant =
        defaults.value(TemplateKeys::kDefaultPreviewTemplateVariant).toString();

    CBTemplateManager manager(QStringLiteral(CV_RESOURCES_DIR "/Templates"), settings);
    manager.refreshTemplates();
    // These must be fatal, because the lines that follow go through both pointers.
    ASSERT_NE(manager.detailsTemplate(), nullptr);
    ASSERT_NE(manager.previewTemplate(), nullptr);
    EXPECT_EQ(manager.detailsTemplate()->parent()->itemType(), u"view"_s);
    EXPECT_EQ(variantNamesOf(*manager.detailsTemplate()->parent()).size(), 2);
    EXPECT_EQ(manager.previewTemplate()->parent()->itemType(), u"preview"_s);
    EXPECT_EQ(variantNamesOf(*manager.previewTemplate()->parent()).size(), 1);
    // The type checks cover just the two defaults. This loop goes through every listed template,
    // so a missing style sheet is noticed in the others as well.
    for (const CBTemplateItem* item : manager.templates()) {
        EXPECT_TRUE(QFileInfo::exists(item->basePath() + u'/' + item->xslFile()));
        for (const auto& variant : item->subItems())
            EXPECT_TRUE(QFileInfo::exists(item->basePath() + u'/' + variant->cssFile()));
    }
}

} // namespace
