#pragma once

#include "document/PrefPropertyHost.h"

namespace cv::document
{

class DocumentPreferences;
class UserDefaults;

// The index-number settings of the preferences pages: whether new items get the next running
// Index number ("autoIncrementIndexNumber") and that number ("currentIndexNumber"). While a
// database is open they belong to it; otherwise to the user defaults, under the same keys.
class IndexNumberProperties final : public PrefPropertyHost
{
public:
    static constexpr char kAutoIncrement[] = "autoIncrementIndexNumber";
    static constexpr char kCurrent[] = "currentIndexNumber";

    // `openDatabase` may be null, or hold no dictionary, when no database is open.
    IndexNumberProperties(UserDefaults& defaults, DocumentPreferences* openDatabase);

    QVariant preferenceProperty(const QString& name) const override;
    void setPreferenceProperty(const QString& name, const QVariant& value) override;

private:
    bool databaseIsOpen() const;

    UserDefaults& m_defaults;
    DocumentPreferences* m_database;
};

} // namespace cv::document
