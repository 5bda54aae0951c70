#pragma once

#include <QString>
#include <QVariant>

namespace cv::document
{

// Settings that the preferences pages edit but that do not live under a user-defaults key of
// their own: the records name them by property ("currentIndexNumber"), and the host decides
// where they are kept.
class PrefPropertyHost
{
public:
    virtual ~PrefPropertyHost() = default;

    // An invalid QVariant for a name the host does not know.
    virtual QVariant preferenceProperty(const QString& name) const = 0;
    // Ignored for a name the host does not know.
    virtual void setPreferenceProperty(const QString& name, const QVariant& value) = 0;
};

} // namespace cv::document
