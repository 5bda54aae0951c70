#pragma once

#include "document/PreferenceKeys.h"
#include "foundation/PropertyList.h"
#include "model/store/SaveSummary.h"
#include "model/store/Store.h"

#include <QStringList>

#include <mutex>
#include <vector>

namespace cv::app
{

// Reads the identities the preferences file lists for the cloud each time the store publishes a
// commit that deleted rows: the moment a crash after the commit would leave on disk. Commits of
// any thread are heard.
class PreferencesAtCommit final : public model::StoreObserver
{
public:
    PreferencesAtCommit(model::Store& store, QString preferencesPath)
        : m_store(store)
        , m_path(std::move(preferencesPath))
    {
        m_store.addObserver(this);
    }
    ~PreferencesAtCommit() override { m_store.removeObserver(this); }

    void storeDidSave(std::shared_ptr<const model::SaveSummary> summary) override
    {
        if (summary->deleted.empty())
            return;
        const std::optional<QVariant> stored = PropertyList::read(m_path);
        const QString key = QString::fromLatin1(document::DocumentKeys::kDeletedGUIDs);
        std::lock_guard lock(m_mutex);
        m_listed.push_back(stored ? stored->toMap().value(key).toStringList() : QStringList());
    }

    // What the file listed at each such commit, in order.
    std::vector<QStringList> listed() const
    {
        std::lock_guard lock(m_mutex);
        return m_listed;
    }

private:
    model::Store& m_store;
    QString m_path;
    mutable std::mutex m_mutex;
    std::vector<QStringList> m_listed;
};

} // namespace cv::app
