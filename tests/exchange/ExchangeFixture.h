#pragma once

// A real database package with comics for the import and export tests, the field tables the
// item XML needs, and a few file helpers.

#include "document/DocumentHarness.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace cv::test
{

struct ExchangeFixture {
    DocumentHarness harness;
    CBComicApplicationDelegate registry;
    std::unique_ptr<document::CBComicDocument> document;

    explicit ExchangeFixture(const QStringList& titles = {})
    {
        registry.init();
        CBApplicationDelegate::setShared(&registry);
        document = harness.open(harness.makePackage(titles));
    }
    ~ExchangeFixture()
    {
        if (document)
            document->close();
        CBApplicationDelegate::setShared(nullptr);
    }

    model::Context& context() { return *document->context(); }

    std::vector<model::Object*> comicsByID()
    {
        model::FetchRequest request;
        request.entityName = QStringLiteral("Comic");
        request.sortDescriptors = model::CBItem::uniqueIDSort();
        return context().fetch(request).objects;
    }
};

// Runs the event loop until `done` answers true or five seconds pass.
inline bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace cv::test
