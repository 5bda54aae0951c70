/*
 * Reads application settings as typed values, so callers handle neither key names nor stored
 * variants. The functions keep no state and ask the given defaults at each call. Most hand the
 * conversion to the defaults, while the backup age goes through a stricter number check with a
 * fallback.
 */
#include "document/PreferenceKeys.h"

#include "document/UserDefaults.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <optional>

namespace cv::document
{

namespace
{

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A number, or a text that is one whole number; nothing for anything else.
std::optional<int> wholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        // Clamped before the cast, because converting a double outside the range of int is
        // undefined. 3000000000 becomes 2147483647, and 2.9 is cut to 2.
        return int(std::clamp(value.toDouble(), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    case QMetaType::QString: {
        bool ok = false;
        // " 30 " reads as 30, while "30 days" and an empty text give nothing.
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

bool automaticallyBackup(const UserDefaults& defaults)
{
    return defaults.boolValue(key(DefaultsKeys::kAutomaticallyBackup));
}

int backupDays(const UserDefaults& defaults)
{
    // Stray text from the number field must not read as 0 days, which would prune every backup.
    const QString name = key(DefaultsKeys::kBackupDays);
    if (const std::optional<int> days = wholeNumber(defaults.userValue(name)))
        return *days;
    // With "abc" set by the user and 30 registered, the result is 30; 0 is left only when the
    // registered value is no number either.
    return wholeNumber(defaults.registeredValue(name)).value_or(0);
}

bool hideAlphabetBar(const UserDefaults& defaults)
{
    return defaults.intValue(key(DefaultsKeys::kHideAlphabetBar)) == 1;
}

int issueNumberFormat(const UserDefaults& defaults)
{
    return defaults.intValue(key(DefaultsKeys::kIssueNumberFormat));
}

QStringList titleSortArticles(const UserDefaults& defaults)
{
    QStringList articles;
    for (const QVariant& item : defaults.arrayValue(key(DefaultsKeys::kTitleSort))) {
        // Trimmed and lower-cased here as well, since the stored list may hold other spellings;
        // blank entries are dropped.
        const QString word = item.toString().trimmed().toLower();
        if (!word.isEmpty())
            articles.append(word);
    }
    return articles;
}

} // namespace cv::document
