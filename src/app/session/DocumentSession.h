#pragma once

#include "app/session/DocumentOpener.h"
#include "document/Backups.h"
#include "foundation/QtScheduler.h"

#include <memory>
#include <vector>

namespace cv::document
{
class CBComicDocument;
class DocumentPreferences;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class Context;
class NotificationCenter;
} // namespace cv::model

namespace cv::app
{

class DocumentPresenter;

// The one open database and its window. Opening shows the loading panel (with the migration
// text when the database was written by another data-model version) while the document reads
// the package, then closes the database open before, shows the new one's window and lets the
// document run its start-up step. The path of the open database is remembered for the next
// launch and in the recent list.
class DocumentSession final : public DocumentOpener
{
public:
    // `notifications`, `defaults` and `presenter` must outlive the session.
    DocumentSession(model::NotificationCenter& notifications, document::UserDefaults& defaults,
                    DocumentPresenter& presenter);
    ~DocumentSession() override;

    bool hasOpenDocument() const override;
    QString openDocumentPath() const override;
    bool openDocument(const QString& packagePath, document::PackageError* error) override;
    bool createDocument(const QString& packagePath, document::PackageError* error) override;
    void removeDocumentPreference(const QString& key) override;
    void terminateWindow() override;
    bool saveDocument(document::PackageError* error) override;
    void discardChanges() override;
    bool savePreferencesToFile() override;
    void closeDocument() override;

    // Whether the open database may close or give way to another now. Not while a window of its
    // own besides its document window is open (a question, an import, an export, the edit
    // window): that window holds on to the database's objects, and a modal one returns into
    // them once its loop ends. False, with the window named in `error`, then. Every command that
    // closes, opens, makes or restores a database asks first; those that open, make or restore
    // one through this session are refused here too, whoever calls them.
    bool mayLetDocumentGo(document::PackageError* error) const;

    // The open database's preferences; null with none open.
    document::DocumentPreferences* preferences() const;
    // The open database; null with none open.
    document::CBComicDocument* document() const { return m_open.get(); }

    // Restores the open database from one of its backups: the document keeps its present state
    // as a fresh copy, closes, takes the chosen copy as its store and opens again.
    bool restoreBackup(const document::BackupMenuEntry& entry, document::PackageError* error);
    // The open database's main-thread objects; null with none open.
    model::Context* context() const;

private:
    std::unique_ptr<document::CBComicDocument> newDocument();
    // Makes `next` the open database: the previous one closes first, then the window shows.
    void adopt(std::unique_ptr<document::CBComicDocument> next);

    model::NotificationCenter& m_notifications;
    document::UserDefaults& m_defaults;
    DocumentPresenter& m_presenter;
    QtScheduler m_scheduler;
    document::Backups m_backups;
    std::unique_ptr<document::CBComicDocument> m_open;
    // Documents whose close waits for an insertion to end.
    std::vector<std::unique_ptr<document::CBComicDocument>> m_closing;
};

} // namespace cv::app
