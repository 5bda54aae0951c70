#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace cv
{
class Alerts;
}

namespace cv::model
{
class CBCollectible;
class Object;
} // namespace cv::model

namespace cv::document
{

class DocumentPort;
class MainWindowPort;

// The Remove command: asks when the settings want it, deletes the selected items, keeps their
// identities for the cloud sync and moves the list's selection next to the removed rows.
class ItemRemoval
{
public:
    static constexpr char kConfirmOnRemoveKey[] = "kPreferencesConfirmOnRemove";
    // Titles longer than this are cut in the question.
    static constexpr int kLongestQuotedTitle = 100;

    ItemRemoval(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                QString pluralItemNoun = QStringLiteral("Comics"));

    // The question for removing `items`: the one item's title in quotes, or their number.
    QString confirmationText(const std::vector<model::CBCollectible*>& items) const;

    // Told how many of `total` steps are done: one a deleted item, the last storing them all.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Removes the selected items; answers how many went (0 when the user said "No").
    int removeSelectedRootItems();

private:
    bool confirmed(const std::vector<model::CBCollectible*>& items) const;
    // The removal could not be recorded for the cloud, so nothing was removed.
    void reportUnrecorded() const;

    DocumentPort& m_document;
    MainWindowPort& m_window;
    Alerts& m_alerts;
    const QString m_pluralItemNoun;
    Progress m_progress;
};

// The items among `objects`; sections and other rows are left out.
std::vector<model::CBCollectible*> collectiblesAmong(const std::vector<model::Object*>& objects);

} // namespace cv::document
