#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <span>

namespace cv::model
{
class ModelEnvironment;
}

// Whether online data may fill a field of an item, by the user's download choice (adding an
// item) and update choice (updating a linked one) for the field's group. The item loader asks it
// for the rows it governs; parse operations that replace lists and the comic's choice of cover
// elements ask it themselves.
namespace cv::model::FieldUpdateDecision
{

// The query types whose decision differs from "take every value".
inline constexpr int kDetailsForAdding = 5;
inline constexpr int kDetailsForUpdating = 6;

// The user's choices for a field group.
enum Choice : int {
    kNever = 0,     // update: keep the item's value; download: leave the field empty
    kWhenEmpty = 1, // update: fill an empty value only; download: take it
    kAlways = 2,    // update: replace; download: take it; lists: replace rather than add to
};

// Updating: 0 keeps the value, 1 takes the online value only when the item's is empty, any other
// choice takes it. Adding: download choices 1 and 2 take it. Every other query type takes it.
bool shouldDownload(int queryType, int downloadChoice, int updateChoice, bool currentIsEmpty);

// Whether the related objects of a list field (credits, characters) are replaced rather than
// added to: only while updating, with the choice 2.
bool shouldModifyExistingObjects(int queryType, int choice);

// The settings keys of one field group, and the parsing rows they govern.
struct FieldGroup {
    QLatin1StringView downloadKey;
    QLatin1StringView updateKey;
};

// The same with the choices read from the open document's settings; without a document every
// choice reads 0.
bool shouldDownload(const ModelEnvironment* environment, const FieldGroup& group,
                    bool currentIsEmpty, int queryType);
bool shouldModifyExistingObjects(const ModelEnvironment* environment, QLatin1StringView key,
                                 int queryType);

// The settings that govern a parsing row, with the key path of the item's current value;
// nullopt for a row that every query type applies unconditionally. A row of a list field has an
// empty key path: its current value always counts as empty, so the update choice 1 adds to it.
struct RowSettings {
    FieldGroup group;
    QLatin1StringView currentValueKeyPath;
};
std::optional<RowSettings> settingsForRow(const QString& rowKey);

} // namespace cv::model::FieldUpdateDecision
