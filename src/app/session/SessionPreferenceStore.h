#pragma once

#include "folders/PreferenceStore.h"

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

class DocumentSession;

// The application preferences as the open database sees them: the user defaults first, then the
// database's own preferences; the user defaults alone while no database is open.
class SessionPreferenceStore final : public PreferenceStore
{
public:
    SessionPreferenceStore(document::UserDefaults& defaults, const DocumentSession& session)
        : m_defaults(defaults)
        , m_session(session)
    {
    }

    QVariant applicationPreferenceForKey(const QString& key) const override;
    void setApplicationPreference(const QVariant& value, const QString& key) override;

private:
    document::UserDefaults& m_defaults;
    const DocumentSession& m_session;
};

} // namespace cv::app
