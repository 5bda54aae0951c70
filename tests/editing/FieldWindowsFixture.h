#pragma once

// What the field names, field defaults and quick-fill windows work on: the comic registry with
// its field-names file in a private folder, the user defaults in a file of their own, and a real
// store whose new comics read those defaults.

#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/entities/EntityStoreFixture.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"

#include <QTemporaryDir>

#include <memory>

namespace cv::document
{
class UserDefaults;
}

namespace cv::test
{

// A comic registry whose field-names file lives in `folder`.
class FolderRegistry : public CBComicApplicationDelegate
{
public:
    explicit FolderRegistry(QString folder)
        : m_folder(std::move(folder))
    {
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

class FieldWindowsFixture
{
public:
    FieldWindowsFixture();
    ~FieldWindowsFixture();

    QString supportFolder() const { return m_support.path(); }
    QString fieldNamesPath() const { return registry->fieldNamesFilePath(); }
    QString defaultsPath() const
    {
        return m_support.filePath(QStringLiteral("UserDefaults.plist"));
    }

    // The registry as the next start builds it from the file.
    std::unique_ptr<FolderRegistry> restartedRegistry() const
    {
        return std::make_unique<FolderRegistry>(m_support.path());
    }

    // A new comic whose settings are the user defaults, as in the application.
    model::CBComic* newComic()
    {
        return dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"), store.main()));
    }

    int storeCount(const QString& name)
    {
        model::FetchRequest request;
        request.entityName = QStringLiteral("Store");
        request.predicate = model::Predicate::equals(u"DisplayName", model::Value(name));
        return int(store.main().count(request).value_or(-1));
    }

    void findOrCreateStore(const QString& name)
    {
        model::CBItem::objectWithEntityNameAndProperty(QStringLiteral("Store"),
                                                       QStringLiteral("DisplayName"),
                                                       model::Value(name), store.main());
    }

private:
    // The store's environment answers settings from the user defaults.
    class DefaultsEnvironment : public model::test::FakeModelEnvironment
    {
    public:
        explicit DefaultsEnvironment(const document::UserDefaults& userDefaults)
            : m_userDefaults(userDefaults)
        {
            clock = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
        }
        QVariant userDefault(const QString& key) const override;

    private:
        const document::UserDefaults& m_userDefaults;
    };

    QTemporaryDir m_support;

public:
    std::unique_ptr<FolderRegistry> registry;
    // Behind a pointer so that the tests that never read the settings do not depend on their
    // header; a test that reads them includes it.
    std::unique_ptr<document::UserDefaults> defaults;
    EntityStoreFixture store;
    DefaultsEnvironment environment{*defaults};
};

} // namespace cv::test
