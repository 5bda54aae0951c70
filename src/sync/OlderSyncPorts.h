#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace cv::model
{
class CBCollectible;
class Context;
} // namespace cv::model

namespace cv::sync
{

// The account the older sync signs its requests with. Reads may come from worker threads.
class NimboraAccount
{
public:
    virtual ~NimboraAccount() = default;
    virtual QString tavuserName() const = 0;
    virtual QString tavpassword() const = 0;
    // Both a user name and a password are stored.
    bool signedIn() const { return !tavuserName().isEmpty() && !tavpassword().isEmpty(); }
};

// What the older sync needs of the open database; called on the main thread only.
class OlderSyncDocument
{
public:
    virtual ~OlderSyncDocument() = default;
    // The document's context; worker contexts are made on its store and mapping.
    virtual model::Context& mainContext() = 0;
    // The database's value, else the user's.
    virtual QVariant preferenceForKey(const QString& key) const = 0;
    // The user's value, else the database's.
    virtual QVariant applicationPreferenceForKey(const QString& key) const = 0;
    virtual void setApplicationPreference(const QString& key, const QVariant& value) = 0;
    virtual void removeDatabasePreference(const QString& key) = 0;
    // Saves the context and the database's preferences; false with the reason.
    virtual bool saveDocument(QString* error) = 0;
    // Notes the cloud identities of comics about to be deleted and writes the database's
    // preferences file at once, before the store commits their deletion; false, with the reason
    // and nothing noted, when the file cannot be written: nothing may be deleted then.
    virtual bool recordDeletionsBeforeCommit(const QStringList& hashes, QString* problem) = 0;
    // Their deletion never committed: the identities leave the list again.
    virtual void dropUncommittedDeletions(const QStringList& hashes) = 0;
};

// The refresh of an added comic from the online database. Outcome codes: 0 done, 1 search
// failed, 2 search timed out, 3 search cancelled, 5 server error.
class NimboraRefresher
{
public:
    virtual ~NimboraRefresher() = default;
    // Starts the refresh of the item (main thread); `done` runs once, on the main thread, after
    // the reply was applied to the item.
    virtual void refresh(model::CBCollectible& item, std::function<void(int code)> done) = 0;
};

} // namespace cv::sync
