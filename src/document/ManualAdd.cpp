/*
 * Adds one comic by hand in two steps that share m_pending. addRootItem() checks that nothing else
 * is running, begins an edit session and parks the new comic; addItemManually() takes it out again
 * and opens the edit window. The session stays open between the two calls, so the second must
 * follow a successful first. When a step fails after the session began, it is ended with
 * didEndEditSheet(0), the same way as a cancelled edit.
 */
#include "document/ManualAdd.h"

#include "document/DocumentPort.h"
#include "document/ItemEditing.h"
#include "document/MainWindowPort.h"
#include "foundation/Alerts.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QDebug>
#include <QFileInfo>

#include <utility>

namespace cv::document
{

namespace
{

constexpr int kNewDatabaseButton = 0;

// The canonical form resolves symbolic links and "..", so two spellings of one package compare
// equal. It is empty for a path that does not exist, and then the absolute path stands in.
QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

ManualAdd::ManualAdd(DocumentPort& document, MainWindowPort& window, ItemEditing& editing,
                     Alerts& alerts, const CBApplicationDelegate* metadata, Options options)
    : m_document(document)
    , m_window(window)
    , m_editing(editing)
    , m_alerts(alerts)
    , m_metadata(metadata)
    , m_options(std::move(options))
{
}

bool ManualAdd::isAddingToExampleDB() const
{
    // Without a configured example path no database counts as the example one.
    if (m_options.exampleDatabasePath.isEmpty())
        return false;
    return canonicalOrAbsolute(m_document.packagePath()) ==
           canonicalOrAbsolute(m_options.exampleDatabasePath);
}

bool ManualAdd::confirmAddingToExample()
{
    qDebug() << "Using example database";
    AlertQuestion question;
    question.style = AlertStyle::Question;
    question.title = QStringLiteral("Confirm");
    question.message = QStringLiteral("Confirm");
    question.informativeText = QStringLiteral(
        "The example database is currently active.\nDo you want to create a new database "
        "now?\n\nTo create a new database select YES.\n\nTo add data to the example database "
        "select No.");
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    // Both numbers are positions in `buttons`: 0 is Yes, and Escape gives 1, which is No and goes
    // on with the add.
    question.defaultButton = kNewDatabaseButton;
    question.escapeButton = 1;
    // Yes ends this add even when no new-database command is set; the check keeps an empty
    // function from being called, which would throw.
    if (m_alerts.ask(question) == kNewDatabaseButton) {
        if (m_options.newDatabase)
            m_options.newDatabase();
        return false;
    }
    m_forceOpenAdd = true;
    return true;
}

bool ManualAdd::mayAddToThisDatabase()
{
    // The tests run from left to right, so the question appears only when the open package is the
    // example one.
    if (!m_forceOpenAdd && isAddingToExampleDB() && !confirmAddingToExample())
        return false;
    // "No" lets this one command through; the next asks again.
    m_forceOpenAdd = false;
    return true;
}

bool ManualAdd::addRootItem()
{
    // The group of an add must never nest in an edit or in another add.
    if (m_pending || m_editing.isEditing())
        return false;
    // The question comes before the edit session begins, so a user who chooses a new database
    // leaves no session open.
    if (!mayAddToThisDatabase())
        return false;
    // The session must begin before the comic is made, so that its insertion belongs to the same
    // undo group as what is typed later.
    m_editing.beginManualAdd();
    m_pending = addCollectible();
    if (!m_pending) {
        // Nothing was made: the add ends as a cancelled edit would.
        m_editing.didEndEditSheet(0);
        return false;
    }
    return true;
}

model::CBCollectible* ManualAdd::addCollectible()
{
    auto* comic = dynamic_cast<model::CBComic*>(
        model::CBItem::newObjectWithEntityName(QStringLiteral("Comic"), m_document.context()));
    if (!comic)
        return nullptr;
    // This takes the next running number; addItemManually() gives it back if the edit does not go
    // through.
    comic->autoSetIncrementedIndex();
    comic->autoSetUniqueID();
    if (m_metadata)
        comic->setFieldDefaults(*m_metadata);
    // The chosen folder may not hold the new comic; the end of the edit rebuilds the folders.
    m_window.showAlone(comic);
    m_document.appendToSelect(comic);
    return comic;
}

bool ManualAdd::addItemManually()
{
    // The pending pointer is cleared before the window opens, so a second call finds nothing and a
    // later add is not blocked by this one.
    model::CBCollectible* item = std::exchange(m_pending, nullptr);
    if (!item)
        return false;
    if (m_editing.editAddedItem(item))
        return true;
    // The number is given back while the comic still exists, before the session is ended as
    // cancelled.
    item->decreaseIndexNumber();
    m_editing.didEndEditSheet(0);
    return false;
}

} // namespace cv::document
