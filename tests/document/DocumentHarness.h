#pragma once

// An application's worth of services for documents under test: settings kept in memory with the
// bundle's registered defaults, a scheduler that moves when the test says, and folders of the
// test's own home for the backup index and the backups.

#include "DocumentTestSupport.h"

#include "document/Backups.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "support/ui/ManualScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::test
{

// The settings are held behind a pointer so that the tests that never read them do not recompile
// when the settings' header changes; a test that reads them includes that header itself.
struct DocumentHarness {
    DocumentHarness();
    ~DocumentHarness();

    std::unique_ptr<document::UserDefaults> ownDefaults;
    document::UserDefaults& defaults;
    ManualScheduler scheduler;
    model::NotificationCenter notifications;
    document::Backups backups;
    QString support = freshFolder(QStringLiteral("support"));
    QString documents = freshFolder(QStringLiteral("documents"));
    QDateTime clock = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
    std::atomic<int> clockReads = 0; // from any thread

    document::DocumentServices services()
    {
        return {defaults, scheduler, notifications, backups, support, documents, [this] {
                    ++clockReads;
                    return clock;
                }};
    }

    std::unique_ptr<document::CBComicDocument> newDocument()
    {
        return std::make_unique<document::CBComicDocument>(services());
    }

    QString backupFolder() const
    {
        return documents + QStringLiteral("/Pelmora/Comic Vardex/Backup");
    }
    QString indexPath() const { return support + QStringLiteral("/backups.xml"); }

    // A new package at "<fresh folder>/<name>.vdxp" holding the given comic titles.
    QString makePackage(const QStringList& titles = {},
                        const QString& name = QStringLiteral("Comics"))
    {
        const QString path =
            freshFolder(QStringLiteral("db")) + QLatin1Char('/') + name + QStringLiteral(".vdxp");
        auto document = newDocument();
        document::PackageError error;
        EXPECT_TRUE(document->createNew(path, &error)) << error.detail.toStdString();
        for (const QString& title : titles)
            addComic(*document->context(), title);
        EXPECT_TRUE(document->save(&error)) << error.detail.toStdString();
        document->close();
        return path;
    }

    // Opens the package and runs the start-up step, as the application does once the window
    // has loaded.
    std::unique_ptr<document::CBComicDocument> open(const QString& path)
    {
        auto document = newDocument();
        document::PackageError error;
        if (!document->readFromURL(path, &error)) {
            ADD_FAILURE() << error.message.toStdString() << " " << error.detail.toStdString();
            return nullptr;
        }
        document->windowControllerDidLoadNib();
        scheduler.advance(std::chrono::milliseconds(1));
        return document;
    }

    static model::CBItem* addComic(model::Context& context, const QString& title)
    {
        auto* comic = model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context);
        comic->setValueForKey(u"Title", title);
        return comic;
    }

    static QStringList titles(model::Context& context)
    {
        model::FetchRequest request;
        request.entityName = QStringLiteral("Comic");
        request.sortDescriptors = model::CBItem::uniqueIDSort();
        QStringList titles;
        for (model::Object* object : context.fetch(request).objects)
            titles << object->valueForKey(u"Title").toString();
        return titles;
    }
};

} // namespace cv::test
