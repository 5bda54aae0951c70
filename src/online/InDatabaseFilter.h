#pragma once

namespace cv
{

class CBSearchResult;

namespace document
{
class UserDefaults;
}

// The add window's choice of which issues show below a series: all, only those the open
// database holds, or only those it lacks. What a tab hides it does not add either.
namespace InDatabaseFilter
{

inline constexpr char kSettingKey[] = "kPreferencesShowResultsInDatabase";

enum Mode { All = 0, InDatabase = 1, NotInDatabase = 2 };

// The user's choice; an unknown number shows all.
Mode mode(const document::UserDefaults& defaults);
// Whether a child row shows under `mode`: the show-all-issues row always does.
bool keeps(const CBSearchResult& child, Mode mode);

} // namespace InDatabaseFilter
} // namespace cv
