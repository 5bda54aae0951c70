// The previews of the search windows on a fresh install, whose settings name a preview template
// that does not ship: the first installed preview template stands in, so the link window and the
// add window show styled pages, and the add window's preview menu offers the templates and
// "Find Cover Image".

#include "online/ResultFixture.h"

#include "document/UserDefaults.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"
#include "online/AddWindowPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/NullAddTarget.h"
#include "online/widgets/PreviewTemplateChoice.h"
#include "online/widgets/SearchTabPage.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

TEST(PreviewTemplateFallbackTest, AVariantThatDoesNotShipFallsBackToTheFirstInstalled)
{
    // What the first launch stores.
    CBTemplateManager templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                                TemplateSettings{{}, {}, u"Tarnel Compact"_s, u"Light"_s, {}});
    templates.refreshTemplates();
    ASSERT_EQ(templates.previewTemplate(), nullptr);
    const CBTemplateSubItem* chosen = currentPreviewTemplate(templates);
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(chosen->parent(), nullptr);
    EXPECT_EQ(chosen->parent()->itemType(), QLatin1String(TemplateKeys::kTypePreview));
    EXPECT_EQ(templates.previewTemplate(), chosen);
    // A chosen variant that is installed stays.
    EXPECT_EQ(currentPreviewTemplate(templates), chosen);

    // No preview template installed at all: none, and nothing breaks.
    CBTemplateManager empty(QStringLiteral("/nonexistent"), TemplateSettings{});
    empty.refreshTemplates();
    EXPECT_EQ(currentPreviewTemplate(empty), nullptr);
}

class AddWindowPreviewMenuTest : public test::ResultFixture
{
protected:
    AddWindowPreviewMenuTest()
        : templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                    TemplateSettings{{}, {}, u"Tarnel Compact"_s, u"Light"_s, {}})
        , pipeline(target, alerts)
        , userDefaults(QString())
    {
        templates.refreshTemplates();
    }
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        presenter = std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
    }
    void TearDown() override
    {
        window.reset();
        presenter.reset();
    }

    CBTemplateManager templates;
    test::NullAddTarget target;
    CBAddController pipeline;
    document::UserDefaults userDefaults;
    QTemporaryDir supportDir;
    std::unique_ptr<AddWindowPresenter> presenter;
    std::unique_ptr<AddWindow> window;
};

TEST_F(AddWindowPreviewMenuTest, ThePreviewMenuOffersTheTemplatesAndFindCover)
{
    window->setTemplates(templates);
    ASSERT_NE(templates.previewTemplate(), nullptr);
    SearchTabPage& page = *window->page(AddWindowPresenter::TitleTab);
    const std::unique_ptr<QMenu> menu = page.previewMenu();
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << action->text();
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last(), u"Find Cover Image"_s);
    // Without a selected row the cover search has nothing to search for.
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    EXPECT_TRUE(titles.contains(u"Tarnel Preview"_s)) << titles.join(u", "_s).toStdString();

    // Choosing a variant stores it as the user's choice.
    QMenu* sub = menu->actions().first()->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_FALSE(sub->actions().isEmpty());
    sub->actions().first()->trigger();
    EXPECT_EQ(userDefaults.stringValue(QLatin1String(TemplateKeys::kDefaultPreviewTemplate)),
              u"Tarnel Preview"_s);
    EXPECT_FALSE(
        userDefaults.stringValue(QLatin1String(TemplateKeys::kDefaultPreviewTemplateVariant))
            .isEmpty());
}

} // namespace
} // namespace cv
