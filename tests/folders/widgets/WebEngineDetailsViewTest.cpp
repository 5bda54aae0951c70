#ifdef CV_WITH_WEBENGINE

#include "folders/DetailsPageFixture.h"

#include "folders/DetailsLinkHandler.h"
#include "folders/DetailsRenderer.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/WebEngineModule.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

// The web engine wants shared GL contexts before the application object exists, and its
// sandbox cannot run as root; both are settled before main() runs.
const bool kEnginePrepared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// The view as the program gets it: from the module, loaded at run time.
struct LoadedView {
    std::unique_ptr<DetailsView> details;
    QWebEngineView* web = nullptr;
};

LoadedView loadView()
{
    QString problem;
    LoadedView loaded{WebEngineModule::makeView(&problem)};
    EXPECT_TRUE(loaded.details) << problem.toStdString();
    if (loaded.details)
        loaded.web = qobject_cast<QWebEngineView*>(loaded.details->widget());
    return loaded;
}

class RecordingWebLinkHandler : public DetailsLinkHandler
{
public:
    LinkContext linkContext() const override { return {}; }
    void performLinkAction(const LinkDecision& decision) override { decisions.push_back(decision); }

    std::vector<LinkDecision> decisions;
};

TEST(WebEngineDetails, RendersTheFixtureAndKeepsItsLinksFromLoading)
{
    ASSERT_TRUE(kEnginePrepared);
    RecordingWebLinkHandler handler;
    const LoadedView loaded = loadView();
    ASSERT_TRUE(loaded.web);
    QWebEngineView& view = *loaded.web;
    loaded.details->setLinkHandler(&handler);
    view.resize(900, 700);
    view.show();

    DetailsPageFixture fixture;
    fixture.coverPath.clear();
    const RenderResult page = DetailsRenderer().render(fixture.page());
    ASSERT_TRUE(page.ok());
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    loaded.details->showPage(page.html, fixture.folder);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(view.title(), u"Tarnel #1 - Lanterns over Harrowgate"_s);
    const QUrl shown = view.url();

    // The cover placeholder, a cover search link, sits at the page's top left.
    QWidget* surface = view.focusProxy() ? view.focusProxy() : &view;
    for (int attempt = 0; attempt < 50 && handler.decisions.empty(); ++attempt) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 120));
        QTest::qWait(100);
    }
    ASSERT_FALSE(handler.decisions.empty());
    EXPECT_EQ(handler.decisions.front().action, LinkDecision::Action::SearchCover);
    EXPECT_EQ(view.url(), shown);
}

// The text size command reaches the engine's own setting: the widget's font alone leaves the
// page's text as it was.
TEST(WebEngineDetails, ThePageFontSetsTheEnginesTextSize)
{
    ASSERT_TRUE(kEnginePrepared);
    const LoadedView loaded = loadView();
    ASSERT_TRUE(loaded.web);
    QFont font = loaded.web->font();
    font.setPointSize(23);
    loaded.details->setPageFont(font);
    EXPECT_EQ(loaded.web->page()->settings()->fontSize(QWebEngineSettings::DefaultFontSize), 23);
    EXPECT_EQ(loaded.web->font().pointSize(), 23);
}

// The page as the product shows it, in both variants: run with CV_SCREENSHOT_DIR set (and, under
// a real display, CV_SCREENSHOT_HOLD_MS to keep each up for a screen grab).
TEST(WebEngineDetails, Screenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    ASSERT_TRUE(kEnginePrepared);
    const LoadedView loaded = loadView();
    ASSERT_TRUE(loaded.web);
    QWebEngineView& view = *loaded.web;
    view.resize(700, 800);
    view.show();
    for (const QString& variant : {u"light"_s, u"dark"_s}) {
        DetailsPageFixture fixture;
        fixture.cssFile = u"tarnel-view-%1.css"_s.arg(variant);
        const RenderResult page = DetailsRenderer().render(fixture.page());
        ASSERT_TRUE(page.ok());
        QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
        loaded.details->showPage(page.html, fixture.folder);
        ASSERT_TRUE(finished.wait(20000));
        QTest::qWait(1000);
        view.grab().save(folder + u"/webengine-details-%1.png"_s.arg(variant));
        QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
    }
}

} // namespace

#endif
