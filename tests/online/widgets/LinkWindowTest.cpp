// The link window through real widgets, offscreen, against the fake server: the result table's
// radio rule, both previews in the preview template, the clicks in them and the template choice,
// the report links, a match's cover shown in a popup and the search criteria sheet.
// The disabled tour shows the window under a real display and, with CV_SHOT_DIR set, captures
// the screen there; CV_FAKE_ONLINE_URL points it at a standalone fake server.

#include "online/ResultFixture.h"

#include "document/CommandFixture.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/DetailsLinkHandler.h"
#include "folders/TemplateKeys.h"
#include "folders/widgets/DetailsView.h"
#include "model/entities/CBSeries.h"
#include "online/CBSearchComic.h"
#include "online/DocumentLinkTarget.h"
#include "online/LinkController.h"
#include "online/LinkCoverDownload.h"
#include "online/widgets/LinkPreviewPages.h"
#include "online/widgets/LinkWindow.h"
#include "online/widgets/PreviewImagePopup.h"
#include "ui/CBLinkLabel.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

const QString kTwoMatches = uR"(<comicinfo>
  <match><id>100|5001</id><seriestitle>Night Owl</seriestitle><issuenr>1</issuenr>
    <publishername>Arcadia Press</publishername><issuedate>March 2019</issuedate>
    <description>Night Owl #1 - First Flight</description></match>
  <match><id>100|5003</id><seriestitle>Night Owl</seriestitle><issuenr>3</issuenr>
    <publishername>Arcadia Press</publishername><issuedate>May 2019</issuedate>
    <description>Night Owl #3 &lt;b&gt;bold&lt;/b&gt;</description></match>
</comicinfo>)"_s;

class LinkWindowTest : public ResultFixture
{
protected:
    LinkWindowTest()
        : templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                    TemplateSettings{{}, {}, u"Tarnel Preview"_s, u"Blue"_s, {}})
        , target(db.context(), metadata, defaults, environment)
        , controller(services, target)
        , covers(environment, previewFolder.path())
    {
        templates.refreshTemplates();
    }

    void SetUp() override
    {
        ResultFixture::SetUp();
        const QByteArray external = qgetenv("CV_FAKE_ONLINE_URL");
        if (!external.isEmpty())
            settings.queryHostValue = QString::fromUtf8(external);
    }

    model::CBComic* addComic(const QString& series, double number, const QString& title)
    {
        model::CBComic* comic = db.addComic(title);
        auto* row = dynamic_cast<model::CBSeries*>(db.context().insertNewObject(u"Series"));
        row->setDisplayName(series);
        comic->setSeries(row);
        comic->setIssueNumber(number);
        return comic;
    }

    // Opens the window over the queue and waits for the first list and its details.
    std::unique_ptr<LinkWindow> open()
    {
        auto window = std::make_unique<LinkWindow>(controller, templates, defaults, opener, covers);
        window->show();
        controller.autoSelectSearch();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
        QCoreApplication::processEvents();
        return window;
    }

    static QString text(DetailsView& view)
    {
        return dynamic_cast<QTextBrowser*>(view.widget())->toPlainText();
    }

    static void click(CBLinkLabel* label)
    {
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(label, Qt::LeftButton);
    }

    CommandFixture db;
    CBTemplateManager templates;
    DocumentLinkTarget target;
    LinkController controller;
    QTemporaryDir previewFolder;
    LinkCoverDownload covers;
};

TEST_F(LinkWindowTest, ResultTableFollowsTheRadioRule)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 1, u"First Flight"_s), nullptr});
    const auto window = open();
    QAbstractItemModel* results = window->resultView()->model();
    ASSERT_EQ(results->rowCount(), 3);
    EXPECT_EQ(results->index(0, 1).data().toString(), u"None"_s);
    EXPECT_EQ(results->index(2, 4).data().toString(), u"Arcadia Press"_s);
    const auto ticks = [&] {
        QList<int> states;
        for (int row = 0; row < results->rowCount(); ++row)
            states << results->index(row, 0).data(Qt::CheckStateRole).toInt();
        return states;
    };
    EXPECT_EQ(ticks(), (QList<int>{Qt::Unchecked, Qt::Checked, Qt::Unchecked}));
    ASSERT_TRUE(results->setData(results->index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ticks(), (QList<int>{Qt::Unchecked, Qt::Unchecked, Qt::Checked}));
    // Unticking the ticked row leaves "None".
    ASSERT_TRUE(results->setData(results->index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(ticks(), (QList<int>{Qt::Checked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_FALSE(window->findChild<QPushButton*>(u"linkButton"_s)->isEnabled());
    ASSERT_TRUE(results->setData(results->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(window->findChild<QPushButton*>(u"linkButton"_s)->isEnabled());

    // A failed search leaves one message row, whose checkbox is neither shown nor usable.
    server.addFault({FakeFault::Garbage, 0, u"/searchmatch.php"_s});
    controller.resetSelected();
    controller.searchSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    ASSERT_EQ(results->rowCount(), 2);
    EXPECT_EQ(results->index(1, 1).data().toString(), u"Search failed (Server error)"_s);
    EXPECT_FALSE(results->index(1, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(results->flags(results->index(1, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(results->setData(results->index(1, 0), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(LinkWindowTest, BothPreviewsClicksAndTheTemplateChoice)
{
    ASSERT_NE(templates.previewTemplate(), nullptr);
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    model::CBComic* comic = addComic(u"Night Owl"_s, 1, u"First Flight"_s);
    comic->setValueForKey(u"FrontCover", model::Value(u"first-flight.png"_s));
    const QString cover = comic->frontCoverImageLocation();
    ASSERT_FALSE(cover.isEmpty());
    QDir().mkpath(QFileInfo(cover).path());
    QImage picture(20, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(cover));
    controller.addToSearchQueue({comic, nullptr});
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 3, u"Third Wing"_s), nullptr});
    const auto window = open();

    EXPECT_TRUE(text(window->localPreview()).contains(u"First Flight"_s));
    // The first list shown fetched the picked match's details.
    EXPECT_TRUE(text(window->resultPreview()).contains(u"quietest vigilante"_s));

    // A match without details offers the link that fetches them, its description escaped.
    controller.selectResultRow(2);
    const QString placeholder = text(window->resultPreview());
    EXPECT_TRUE(placeholder.contains(u"Night Owl #3 <b>bold</b>"_s)) << placeholder.toStdString();
    // The queries sent; the preview also fetches the pictures its pages show.
    const auto queries = [this] {
        QList<test::FakeOnlineRequest> sent;
        for (const test::FakeOnlineRequest& request : server.requests())
            if (!request.path.startsWith(u"/images/"_s))
                sent.append(request);
        return sent;
    };
    const qsizetype requests = queries().size();
    DetailsLinkHandler* links = window->resultPreview().linkHandler();
    const LinkContext context = links->linkContext();
    const auto click = [&](DetailsLinkHandler* handler, const QUrl& link, const QUrl& image) {
        const LinkDecision decision =
            decideNavigation(NavigationType::LinkClicked, link, image, handler->linkContext());
        if (decision.action != LinkDecision::Action::Ignore &&
            decision.action != LinkDecision::Action::Refuse)
            handler->performLinkAction(decision);
    };
    click(links, QUrl(u"http://viewlocal.html/"_s), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    ASSERT_EQ(queries().size(), requests + 1);
    EXPECT_EQ(queries().last().items.value(9), u"5003"_s);

    // Only web and mail addresses leave the window, each once; files and scripts do nothing.
    click(links, QUrl(u"file:///etc/passwd"_s), {});
    click(links, QUrl(u"javascript:alert(1)"_s), {});
    click(links, QUrl(u"https://example.org/issue"_s), {});
    EXPECT_EQ(opener.opened(), (QList<QUrl>{QUrl(u"https://example.org/issue"_s)}));

    // The local cover, clicked, opens once; the match's preview opens no local file.
    const QUrl coverUrl = QUrl::fromLocalFile(cover);
    click(window->resultPreview().linkHandler(), coverUrl, coverUrl);
    click(window->localPreview().linkHandler(), coverUrl, coverUrl);
    EXPECT_EQ(opener.opened(), (QList<QUrl>{QUrl(u"https://example.org/issue"_s), coverUrl}));

    // The template choice redraws both previews and is remembered.
    const int local = window->localPagesShown();
    const int result = window->resultPagesShown();
    window->chooseTemplate(*templates.previewTemplate());
    EXPECT_EQ(window->localPagesShown(), local + 1);
    EXPECT_EQ(window->resultPagesShown(), result + 1);
    EXPECT_EQ(defaults.value(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplate)).toString(),
              u"Tarnel Preview"_s);
    EXPECT_EQ(defaults.value(QString::fromLatin1(TemplateKeys::kDefaultPreviewTemplateVariant))
                  .toString(),
              u"Blue"_s);
    EXPECT_FALSE(window->templateMenu()->actions().isEmpty());
    Q_UNUSED(context);
}

TEST_F(LinkWindowTest, PagesKeepReplyTextAsText)
{
    const CBTemplateSubItem* variant = templates.previewTemplate();
    ASSERT_NE(variant, nullptr);
    // Preview art stands in for a missing front cover; markup in it stays text.
    const QString reply =
        uR"(<comicinfo><comiclist><comic><previewart>http://h/a.jpg?x=1&amp;y=&lt;/coverfront&gt;</previewart>
        <format>Comic</format><mainsection><plot>&lt;script&gt;x()&lt;/script&gt;</plot></mainsection>
        </comic></comiclist></comicinfo>)"_s;
    const QByteArray page = LinkPreviewPages::resultPageXml(reply, *variant);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(
        page.contains("<coverfront>http://h/a.jpg?x=1&amp;y=&lt;/coverfront&gt;</coverfront>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("&lt;script&gt;"));
    EXPECT_TRUE(LinkPreviewPages::resultPageXml(u"<comicinfo><oops>"_s, *variant).isEmpty());
    // A message row gets no details link.
    EXPECT_FALSE(LinkPreviewPages::placeholderHtml(nullptr, *variant).contains("viewlocal"));
}

TEST_F(LinkWindowTest, ReportLinksOpenTheReportPageOnlyWithASiteSet)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 1, u"First Flight"_s), nullptr});
    const auto window = open();
    auto* report = window->findChild<CBLinkLabel*>(u"reportErrorLabel"_s);
    auto* missing = window->findChild<CBLinkLabel*>(u"reportMissingLabel"_s);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(missing, nullptr);
    // The picked match is the selected row: its report link shows; the query has matches.
    EXPECT_FALSE(report->isHidden());
    EXPECT_TRUE(missing->isHidden());

    // No report site set: nothing is opened.
    click(report);
    EXPECT_TRUE(opener.opened().isEmpty());
    defaults.setValue(QString::fromLatin1(document::WebSiteKeys::kReportSite),
                      u"https://db.example"_s);
    click(report);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first(),
              QUrl(u"https://db.example/comics/report?comic=5001&guid="_s));

    // The "None" row hides the report link.
    controller.selectResultRow(0);
    EXPECT_TRUE(report->isHidden());

    // A query searched without matches offers the missing link, which reports nothing.
    server.setReply(u"/searchmatch.php"_s, u"<comicinfo></comicinfo>"_s);
    controller.addToSearchQueue({addComic(u"Harbour Lights"_s, 7, u"Low Tide"_s), nullptr});
    controller.setSelectedRows({1});
    controller.searchSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    EXPECT_FALSE(missing->isHidden());
    EXPECT_TRUE(report->isHidden());
    click(missing);
    EXPECT_EQ(opener.opened().size(), 1);
}

TEST_F(LinkWindowTest, TheMatchCoverOpensInAPopupFromThePreviewFolder)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 1, u"First Flight"_s), nullptr});
    const auto window = open();
    auto* front = window->findChild<CBLinkLabel*>(u"viewFrontCoverLabel"_s);
    ASSERT_NE(front, nullptr);
    // The picked match's details name both covers; a match without details offers none.
    EXPECT_FALSE(front->isHidden());
    EXPECT_FALSE(window->findChild<CBLinkLabel*>(u"viewBackCoverLabel"_s)->isHidden());
    controller.selectResultRow(2);
    EXPECT_TRUE(front->isHidden());
    controller.selectResultRow(1);
    ASSERT_FALSE(front->isHidden());

    click(front);
    EXPECT_TRUE(covers.isRunning());
    EXPECT_FALSE(window->findChild<QPushButton*>(u"searchButton"_s)->isEnabled());
    PreviewImagePopup* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (popup = window->findChild<PreviewImagePopup*>()) != nullptr; }, 10000));
    EXPECT_FALSE(popup->image().isNull());
    EXPECT_EQ(server.requests().last().path, u"/images/5001-front.png"_s);
    // Saved under a name of our own inside the preview folder.
    const QStringList saved = QDir(previewFolder.path()).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().startsWith(u"preview-"_s)) << saved.first().toStdString();
    EXPECT_TRUE(saved.first().endsWith(u".png"_s));
    EXPECT_TRUE(window->findChild<QPushButton*>(u"searchButton"_s)->isEnabled());
    popup->accept();

    // An image over the size cap is refused: no popup, no file, the window free again.
    TransportLimits limits = environment.limits();
    limits.maxImageBytes = 16;
    environment.setLimits(limits);
    QCoreApplication::processEvents();
    QSignalSpy failed(&covers, &LinkCoverDownload::failed);
    click(front);
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(QDir(previewFolder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(window->findChild<QPushButton*>(u"searchButton"_s)->isEnabled());
}

TEST_F(LinkWindowTest, CoverAddressesAreWebAddressesOnly)
{
    const auto reply = [](const QString& front) {
        return u"<comicinfo><comiclist><comic><coverfront>%1</coverfront></comic></comiclist>"
               "</comicinfo>"_s.arg(front);
    };
    const struct {
        QString address;
        bool kept;
    } cases[] = {
        {u"https://covers.example/1.jpg"_s, true},
        {u"http://covers.example/1.jpg"_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"ftp://covers.example/1.jpg"_s, false},
        {u"/home/user/1.jpg"_s, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkCoverDownload::coverAddress(reply(c.address), 1).isEmpty(), !c.kept)
            << c.address.toStdString();
    EXPECT_TRUE(LinkCoverDownload::coverAddress(u"<comicinfo"_s, 1).isEmpty());

    // A cover fetched for a look leaves nothing behind once the window's download goes.
    QString saved;
    {
        LinkCoverDownload download(environment, previewFolder.path());
        QSignalSpy finished(&download, &LinkCoverDownload::finished);
        download.start(server.baseUrl() + u"/images/5001-front.png"_s);
        ASSERT_TRUE(finished.wait(10000));
        saved = finished.first().first().toString();
        EXPECT_TRUE(QFileInfo::exists(saved));
        EXPECT_EQ(QFileInfo(saved).absolutePath(), QDir(previewFolder.path()).absolutePath());
    }
    EXPECT_FALSE(QFileInfo::exists(saved));
}

TEST_F(LinkWindowTest, CriteriaSheetEditsTheShownQuery)
{
    server.setReply(u"/searchmatch.php"_s, kTwoMatches);
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 1, u"First Flight"_s), nullptr});
    const auto window = open();
    // As a user does: click once the button is enabled, and work in the sheet that shows.
    const auto clickWhenEnabled = [&](const QString& name) {
        auto* button = window->findChild<QPushButton*>(name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000))
            << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto openSheet = [&]() -> QDialog* {
        clickWhenEnabled(u"criteriaButton"_s);
        for (QDialog* sheet : window->findChildren<QDialog*>(u"criteriaSheet"_s))
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    };
    // A closed sheet deletes itself later; the next one must not be mistaken for it.
    const auto closeSheet = [](QDialog* sheet, bool accept) {
        const QPointer<QDialog> closing(sheet);
        accept ? sheet->accept() : sheet->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 10000));
    };
    QDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* series = sheet->findChild<QLineEdit*>(u"seriesTitleField"_s);
    auto* number = sheet->findChild<QLineEdit*>(u"issueNumberField"_s);
    EXPECT_EQ(series->text(), u"Night Owl"_s);
    EXPECT_EQ(number->text(), u"1"_s);

    // Cancel changes nothing.
    series->setText(u"Day Owl"_s);
    closeSheet(sheet, false);
    const auto* search = dynamic_cast<const CBSearchComic*>(controller.entryAt(0).search.get());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->seriesTitle(), u"Night Owl"_s);
    EXPECT_TRUE(search->isSearched());

    // OK with a new number: the query is to be searched again, still as a match query.
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit*>(u"issueNumberField"_s)->setText(u"3"_s);
    closeSheet(sheet, true);
    EXPECT_EQ(search->issueNumber(), u"3"_s);
    EXPECT_EQ(search->seriesTitle(), u"Night Owl"_s);
    EXPECT_FALSE(search->isSearched());
    EXPECT_EQ(search->queryType(), 7);
    EXPECT_EQ(window->queueView()->model()->index(0, 2).data().toString(), u"Not searched yet"_s);
    server.clearRequests();
    clickWhenEnabled(u"searchButton"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().path, u"/searchmatch.php"_s);
    EXPECT_EQ(window->resultView()->model()->rowCount(), 3);
}

TEST_F(LinkWindowTest, DISABLED_Tour)
{
    model::CBComic* first = addComic(u"Night Owl"_s, 2, u"Into the Dark"_s);
    first->setValueForKey(u"publisherString", model::Value(u"Arcadia Press"_s));
    controller.addToSearchQueue({first, nullptr});
    controller.addToSearchQueue({addComic(u"Night Owl"_s, 1, u"First Flight"_s), nullptr});
    controller.addToSearchQueue({addComic(u"Harbour Lights"_s, 7, u"Low Tide"_s), nullptr});
    const auto window = open();
    controller.searchAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    controller.setSelectedRows({0});
    QTest::qWait(800);
    const QString folder = qEnvironmentVariable("CV_SHOT_DIR");
    if (!folder.isEmpty())
        QProcess::execute(u"import"_s, {u"-window"_s, u"root"_s, folder + u"/link-window.png"_s});
    // The match's front cover, fetched and shown over the window.
    click(window->findChild<CBLinkLabel*>(u"viewFrontCoverLabel"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<PreviewImagePopup*>(); }, 10000));
    QTest::qWait(800);
    if (!folder.isEmpty())
        QProcess::execute(u"import"_s,
                          {u"-window"_s, u"root"_s, folder + u"/link-window-cover.png"_s});
}

} // namespace
} // namespace cv::test
