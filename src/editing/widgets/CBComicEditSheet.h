#pragma once

#include "document/CommandWindows.h"
#include "editing/widgets/CBComicEditWindow.h"

#include <QPointer>

#include <functional>

class QUndoStack;
class QWidget;

namespace cv
{

class Alerts;

namespace model
{
class ObjectContext;
}

// The document's edit sheet as the comic edit window: each open() makes a window for the
// selected comics, runs it as a sheet over the main window and tells the document how it ended.
// Items that are no comics are not edited; with none left the sheet ends at once as cancelled,
// so the document never waits for a window that did not open. One comic edited alone steps
// through the comics the document lists with Previous and Next.
class CBComicEditSheet : public document::EditSheet
{
public:
    // `ended` is the document's end of the edit (ItemEditing::didEndEditSheet) with the code:
    // non-zero for OK, 0 for Cancel.
    CBComicEditSheet(QWidget* mainWindow, model::ObjectContext& context, QUndoStack& undoStack,
                     Alerts& alerts, CBEditItemWindow::Host host,
                     CBComicEditWindow::Settings settings, std::function<void(int code)> ended);
    ~CBComicEditSheet() override;
    CBComicEditSheet(const CBComicEditSheet&) = delete;
    CBComicEditSheet& operator=(const CBComicEditSheet&) = delete;

    void open(const std::vector<model::CBCollectible*>& items,
              const std::vector<model::CBCollectible*>& selected) override;
    void setIsAddedManually(bool added) override;

    // The window of the edit that runs; nullptr between edits.
    CBComicEditWindow* window() const { return m_window; }

private:
    // The window's host for one edit: the sheet's, with Previous and Next over `items`.
    CBEditItemWindow::Host hostSteppingThrough(const std::vector<model::CBCollectible*>& items,
                                               const QList<model::CBComic*>& edited) const;

    QWidget* m_mainWindow;
    model::ObjectContext& m_context;
    QUndoStack& m_undoStack;
    Alerts& m_alerts;
    CBEditItemWindow::Host m_host;
    CBComicEditWindow::Settings m_settings;
    std::function<void(int)> m_ended;
    QPointer<CBComicEditWindow> m_window;
};

} // namespace cv
