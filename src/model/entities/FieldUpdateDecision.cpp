/*
 * Decides whether an online value may enter an item, from the kind of query, the user's choices
 * and whether the item already has a value. A caller first turns a parsing row into its settings
 * with settingsForRow, looks at the current value through the key path found there, and passes the
 * group to shouldDownload. The overloads that take an environment only fetch the choices and leave
 * the decision to the plain integer versions, which hold the rules and depend on nothing else.
 */
#include "model/entities/FieldUpdateDecision.h"

#include "model/core/ModelEnvironment.h"

#include <array>

using namespace Qt::StringLiterals;

namespace cv::model::FieldUpdateDecision
{

namespace
{

// One group can govern several rows: this one covers title, subtitle, story arc and crossover, so
// a single pair of user choices decides all four.
constexpr FieldGroup kTitle{"kSearchPreferencesDownloadTitle"_L1,
                            "kSearchPreferencesUpdateTitle"_L1};
constexpr FieldGroup kPlot{"kSearchPreferencesDownloadPlot"_L1, "kSearchPreferencesUpdatePlot"_L1};
constexpr FieldGroup kSeriesGroup{"kSearchPreferencesDownloadSeriesGroup"_L1,
                                  "kSearchPreferencesUpdateSeriesGroup"_L1};
constexpr FieldGroup kExtension{"kSearchPreferencesDownloadExtension"_L1,
                                "kSearchPreferencesUpdateExtension"_L1};
constexpr FieldGroup kCoverPrice{"kSearchPreferencesDownloadCoverPrice"_L1,
                                 "kSearchPreferencesUpdateCoverPrice"_L1};
constexpr FieldGroup kCreators{"kSearchPreferencesDownloadCreators"_L1,
                               "kSearchPreferencesUpdateCreators"_L1};
constexpr FieldGroup kCharacters{"kSearchPreferencesDownloadCharacters"_L1,
                                 "kSearchPreferencesUpdateCharacters"_L1};

// Ties a parsing row's name to its settings. The views point into string literals, so copies
// handed out by settingsForRow stay valid for the whole run.
struct RowEntry {
    QLatin1StringView rowKey;
    RowSettings settings;
};

// Pick-list fields compare by the display name of their value.
constexpr std::array kRows{
    RowEntry{"addPlot"_L1, {kPlot, "Plot"_L1}},
    RowEntry{"addTitle"_L1, {kTitle, "Title"_L1}},
    RowEntry{"addSubTitle"_L1, {kTitle, "SubTitle"_L1}},
    RowEntry{"addStoryArc"_L1, {kTitle, "StoryArc.DisplayName"_L1}},
    RowEntry{"addCrossover"_L1, {kTitle, "Crossover.DisplayName"_L1}},
    RowEntry{"addSeriesGroup"_L1, {kSeriesGroup, "SeriesGroup.DisplayName"_L1}},
    RowEntry{"addIssueExt"_L1, {kExtension, "IssueExtension"_L1}},
    RowEntry{"addEdition"_L1, {kExtension, "Edition.DisplayName"_L1}},
    RowEntry{"addCoverPrice"_L1, {kCoverPrice, "CoverPrice"_L1}},
    RowEntry{"addCredits"_L1, {kCreators, {}}},
    RowEntry{"addCharacters"_L1, {kCharacters, {}}},
};

} // namespace

bool shouldDownload(int queryType, int downloadChoice, int updateChoice, bool currentIsEmpty)
{
    // An unlisted choice such as 3 is treated differently by the two branches: updating takes the
    // value, adding leaves it out.
    switch (queryType) {
    case kDetailsForUpdating:
        if (updateChoice == kNever)
            return false;
        if (updateChoice == kWhenEmpty)
            return currentIsEmpty;
        return true;
    case kDetailsForAdding:
        return downloadChoice == kWhenEmpty || downloadChoice == kAlways;
    default:
        return true;
    }
}

bool shouldModifyExistingObjects(int queryType, int choice)
{
    return queryType == kDetailsForUpdating && choice == kAlways;
}

namespace
{

// Without an environment the result is 0, which equals kNever: an update then keeps the item's
// value and an addition leaves the field empty, while other query types still take everything.
int choice(const ModelEnvironment* environment, QLatin1StringView key)
{
    return environment ? environment->userDefault(QString(key)).toInt() : 0;
}

} // namespace

// The query type comes last here but first in the integer overload. Both choices are read each
// time, although at most one of them affects the answer.
bool shouldDownload(const ModelEnvironment* environment, const FieldGroup& group,
                    bool currentIsEmpty, int queryType)
{
    return shouldDownload(queryType, choice(environment, group.downloadKey),
                          choice(environment, group.updateKey), currentIsEmpty);
}

bool shouldModifyExistingObjects(const ModelEnvironment* environment, QLatin1StringView key,
                                 int queryType)
{
    return shouldModifyExistingObjects(queryType, choice(environment, key));
}

std::optional<RowSettings> settingsForRow(const QString& rowKey)
{
    // Row names are compared exactly, including letter case. A name that matches no entry is not
    // an error; it means that no user choice restricts the row.
    for (const RowEntry& entry : kRows) {
        if (entry.rowKey == rowKey)
            return entry.settings;
    }
    return std::nullopt;
}

} // namespace cv::model::FieldUpdateDecision
