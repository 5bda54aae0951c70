#pragma once

#include "document/PackageError.h"
#include "model/store/Store.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace cv::model
{
class Migrations;
class Schema;
class SchemaMapping;
class Store;
} // namespace cv::model

namespace cv::document
{

class DocumentPreferences;

// A database on disk: a folder "<name>.vdxp" holding the store "<databaseName>_data", the
// per-database "preferences.plist" and the "Images" folder of covers. This class knows the layout
// and performs the file-level steps of creating, reading and saving a package; the document
// builds its object graph on the store it hands out.
class DatabasePackage
{
public:
    static constexpr char kExtension[] = "vdxp";
    static constexpr char kDatabaseName[] = "Comic";
    static constexpr char kImagesFolder[] = "Images";

    explicit DatabasePackage(QString path,
                             QString databaseName = QString::fromLatin1(kDatabaseName));

    // `path` with ".vdxp" appended unless it already ends so.
    static QString withExtension(const QString& path);
    // Makes the folder with its missing parents; true when it exists afterwards. False for a
    // path shorter than two characters.
    static bool createDirectory(const QString& path);

    QString path() const { return m_path; }
    QString databaseName() const { return m_databaseName; }
    // "<databaseName>_data".
    QString storeFileName() const;
    // "<path>/<databaseName>_data".
    QString storePath() const;
    QString preferencesPath() const;
    QString imagesPath() const;
    // "Collection - <package file name>": the title of the collection's root folder.
    QString theCollectionString() const;

    // Refuses what cannot be a package of ours: no folder at the path, or no store in it. Run
    // before anything is read or written, so that a refused package is left as it was.
    bool checkReadable(PackageError* error) const;

    // Refuses, with the reason openStore() would give, a store that would not open; nothing is
    // written to the package or beside the store.
    bool checkStore(const model::Schema& schema, const model::Migrations& migrations,
                    PackageError* error) const;

    // Removes what a restore that was cut off left beside the store (the incoming copy and its
    // unfinished part); the store itself is never touched. Run only while the package is ours.
    void removeLeftovers() const;

    // Reads the package's preferences, or seeds them (and writes the seed) when the file is
    // missing or unreadable; an unreadable file is kept aside. The seed is `seed` with the
    // application's version.
    void readPreferences(DocumentPreferences& preferences, const QVariantMap& seed) const;

    // Opens the package's store, bringing an older one up to date with `migrations`. With
    // IntactCheck::Alongside the caller asks confirmStoreIntact() before it writes anything.
    std::unique_ptr<model::Store>
    openStore(const model::Schema& schema, const model::Migrations& migrations, PackageError* error,
              model::Store::IntactCheck check = model::Store::IntactCheck::BeforeOpen) const;
    // Waits for the check of the store's pages that openStore left running; false, with the
    // reason as openStore gives it, when the store is damaged.
    bool confirmStoreIntact(model::Store& store, PackageError* error) const;
    std::unique_ptr<model::Store> openStore(const model::Schema& schema, PackageError* error) const;

    // The whole reading sequence: checkReadable(), openStore(), readPreferences(). Nothing is
    // written to a package that is refused.
    std::unique_ptr<model::Store> read(const model::Schema& schema,
                                       DocumentPreferences& preferences, const QVariantMap& seed,
                                       PackageError* error) const;

    // Makes a new package at path(): the folder (which must not exist, or be empty), its Images
    // folder, an empty store of `schema` and preferences seeded from `seed`, with the
    // application's and the data model's versions. On failure nothing of the new package stays.
    std::unique_ptr<model::Store> create(const model::Schema& schema,
                                         DocumentPreferences& preferences, const QVariantMap& seed,
                                         PackageError* error) const;
    // A new database as the New command makes it: create() with the mapping's schema, holding
    // the pick lists every database starts with (NewDatabaseContents), saved into the store
    // before the package counts as made.
    std::unique_ptr<model::Store> create(const model::SchemaMapping& mapping,
                                         DocumentPreferences& preferences, const QVariantMap& seed,
                                         PackageError* error) const;

    // The package's part of a save, after the store has been saved: the Images folder is made
    // again when it is missing and the preferences, when there are any, are written. False (with
    // the reason) when either fails; the store's data is safe either way.
    bool save(const DocumentPreferences& preferences, PackageError* error) const;

private:
    using FillStore = std::function<void(model::Store&)>;

    QString entryPath(const QString& name) const;
    // create() with `fill` run on the new store; a fill that throws fails the creation.
    std::unique_ptr<model::Store> createFilled(const model::Schema& schema, const FillStore& fill,
                                               DocumentPreferences& preferences,
                                               const QVariantMap& seed, PackageError* error) const;

    QString m_path;
    QString m_databaseName;
};

} // namespace cv::document
