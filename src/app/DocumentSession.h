#pragma once

#include "app/DocumentOpener.h"
#include "model/store/Schema.h"

#include <memory>

namespace cv::document
{
class DatabasePackage;
class DocumentPreferences;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class Context;
class Store;
} // namespace cv::model

namespace cv::app
{

class DocumentPresenter;

// The one open database at the level of its package: preferences, store and window. Opening
// reads the package's preferences, shows the loading panel (with the migration text when the
// database was written by another data-model version), opens the store, records the versions,
// then closes the database open before and shows the new one's window. The path of the open
// database is remembered for the next launch and in the recent list.
class DocumentSession final : public DocumentOpener
{
public:
    // `schema` is the store layout databases are opened and made with. `defaults` and
    // `presenter` must outlive the session.
    DocumentSession(model::Schema schema, document::UserDefaults& defaults,
                    DocumentPresenter& presenter);
    ~DocumentSession() override;

    bool hasOpenDocument() const override;
    QString openDocumentPath() const override;
    bool openDocument(const QString& packagePath, document::PackageError* error) override;
    bool createDocument(const QString& packagePath, document::PackageError* error) override;
    void removeDocumentPreference(const QString& key) override;
    void terminateWindow() override;
    bool saveDocument(document::PackageError* error) override;
    bool savePreferencesToFile() override;
    void closeDocument() override;

    // The open database's preferences; null with none open.
    document::DocumentPreferences* preferences() const;
    // The open database's main-thread objects; null with none open.
    model::Context* context() const;

private:
    struct Open;

    // Makes `next` the open database: the previous one closes first, then the window shows.
    void adopt(std::unique_ptr<Open> next);

    model::Schema m_schema;
    document::UserDefaults& m_defaults;
    DocumentPresenter& m_presenter;
    std::unique_ptr<Open> m_open;
};

} // namespace cv::app
