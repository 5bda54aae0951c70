#include "document/ItemRemoval.h"

#include <algorithm>

#include "document/DeletedItemsRecord.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/MainWindowPort.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"

namespace cv::document
{

namespace
{

// How many items are deleted between two progress reports.
constexpr qsizetype kReportEvery = 500;

} // namespace

std::vector<model::CBCollectible*> collectiblesAmong(const std::vector<model::Object*>& objects)
{
    std::vector<model::CBCollectible*> items;
    for (model::Object* object : objects)
        if (auto* item = dynamic_cast<model::CBCollectible*>(object))
            items.push_back(item);
    return items;
}

ItemRemoval::ItemRemoval(DocumentPort& document, MainWindowPort& window, Alerts& alerts,
                         QString pluralItemNoun)
    : m_document(document)
    , m_window(window)
    , m_alerts(alerts)
    , m_pluralItemNoun(std::move(pluralItemNoun))
{
}

QString ItemRemoval::confirmationText(const std::vector<model::CBCollectible*>& items) const
{
    if (items.size() == 1) {
        QString title = items.front()->outlineTitle();
        if (title.size() > kLongestQuotedTitle)
            title = title.left(kLongestQuotedTitle - 1) + QStringLiteral("...");
        return QStringLiteral("Are you sure you want to remove \"%1\"?").arg(title);
    }
    return QStringLiteral("Are you sure you want to remove the selected %1 %2?")
        .arg(items.size())
        .arg(m_pluralItemNoun.toLower());
}

bool ItemRemoval::confirmed(const std::vector<model::CBCollectible*>& items) const
{
    if (m_document.defaults().intValue(QString::fromLatin1(kConfirmOnRemoveKey)) != 1)
        return true;
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Confirm delete");
    question.message = confirmationText(items);
    question.buttons = {QStringLiteral("No"), QStringLiteral("Yes")};
    question.defaultButton = 0;
    question.escapeButton = 0;
    return m_alerts.ask(question) == 1;
}

void ItemRemoval::reportUnrecorded() const
{
    AlertQuestion message;
    message.style = AlertStyle::Warning;
    message.title = QStringLiteral("Remove");
    message.message = QStringLiteral("The %1 were not removed.").arg(m_pluralItemNoun.toLower());
    message.informativeText =
        QStringLiteral("Their removal could not be noted for the cloud, because the settings "
                       "file \"%1\" cannot be written. Check that the disk is available and the "
                       "database may be written, then remove them again.")
            .arg(m_document.preferences().filePath());
    message.buttons = {QStringLiteral("OK")};
    m_alerts.ask(message);
}

int ItemRemoval::removeSelectedRootItems()
{
    const std::vector<model::CBCollectible*> items = collectiblesAmong(m_window.selectedObjects());
    if (items.empty() || !confirmed(items))
        return 0;

    // The record for the cloud is on disk before the store commits the deletion: a crash
    // between the two must never leave the items gone here and kept everywhere else.
    QStringList hashes;
    hashes.reserve(qsizetype(items.size()));
    for (const model::CBCollectible* item : items)
        hashes.append(item->NimboraHash());
    if (!DeletedItemsRecord(m_document).recordBeforeDeleting(hashes)) {
        reportUnrecorded();
        return 0;
    }

    m_window.selectFirstRow();
    // The first row may be one of the items going: the list must hold none of them selected
    // while it is rebuilt, or it reads the deleted objects.
    for (model::CBCollectible* selected : collectiblesAmong(m_window.selectedObjects()))
        if (std::find(items.begin(), items.end(), selected) != items.end()) {
            m_window.clearSelection();
            break;
        }
    // Storing the deletions is the last step, and the longest.
    const auto steps = qsizetype(items.size()) + 1;
    qsizetype done = 0;
    for (model::CBCollectible* item : items) {
        if (m_progress && done % kReportEvery == 0)
            m_progress(done, steps);
        m_document.context().deleteObject(*item);
        ++done;
    }
    if (m_progress)
        m_progress(done, steps);
    // A failed save keeps the deletions pending; they are written with the next save.
    saveDocumentOrTell(m_document, QStringLiteral("The removal is not saved yet."));
    if (m_progress)
        m_progress(steps, steps);

    const int removed = int(items.size());
    m_window.reloadOutlineView();
    m_window.selectAfterRemoval(removed);
    return removed;
}

} // namespace cv::document
