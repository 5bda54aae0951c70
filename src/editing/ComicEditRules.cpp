/*
 * Stateless rules that turn one user action and the settings into a proposed change. An empty
 * optional tells the caller to leave the field alone. The rating rule reuses the read-box rule, so
 * a rating brings a date only when both settings are on.
 */
#include "editing/ComicEditRules.h"

#include "foundation/CBString.h"

#include <QRegularExpression>

namespace cv::ComicEditRules
{

std::optional<ReadDate> readDateForReadBox(bool notOff, const ReadSettings& settings,
                                           const QDate& today)
{
    if (!notOff || !settings.readChangesDate)
        return std::nullopt;
    return ReadDate{QString::number(today.year()), QString::number(today.month()),
                    QString::number(today.day())};
}

RatingOutcome ratingChanged(int rating, const ReadSettings& settings, const QDate& today)
{
    RatingOutcome outcome;
    // A rating of 0 asks for nothing, so removing a rating does not change the read state.
    if (!settings.ratingChangesRead || rating == 0)
        return outcome;
    outcome.setRead = true;
    outcome.readDate = readDateForReadBox(true, settings, today);
    return outcome;
}

std::optional<QString> sortTitle(const QString& title, const QStringList& sortWords)
{
    if (title.isEmpty())
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = title.split(blanks, Qt::SkipEmptyParts);
    // With "the" listed, "The  Dark Night" becomes "Dark Night", while "The" alone stays. Only the
    // title's word is lowered, so entries must be lower case to match. A title that keeps its
    // first word is returned with its spacing untouched.
    if (words.size() < 2 || !sortWords.contains(words.first().toLower()))
        return title;
    words.removeFirst();
    return words.join(u' ');
}

std::optional<QString> capitalizedTitle(const QString& title, const Capitalization& settings)
{
    if (title.isEmpty())
        return std::nullopt;
    const QString capitalized =
        CBString::makeCapitalizedTitleWithMethod(title, settings.method, settings.exceptions);
    if (capitalized.isEmpty())
        return std::nullopt;
    return capitalized;
}

} // namespace cv::ComicEditRules
