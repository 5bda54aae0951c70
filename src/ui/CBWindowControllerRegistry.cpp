/*
 * Looks up a maker by class name and turns its result into a window ready to run. The modal lookup
 * serves the others: the popup form flips its flag, beginModalWindowWithSubClass() runs the window
 * and then destroys it, and beginSheetWindowWithSubClass() hands ownership over to the sheet. An
 * unknown name is logged and yields no window.
 */
#include "ui/CBWindowControllerRegistry.h"

#include "foundation/CBDebugger.h"

namespace cv
{

void CBWindowControllerRegistry::add(const QString& className, Maker maker)
{
    m_makers.insert(className, std::move(maker));
}

std::unique_ptr<CBWindowController>
CBWindowControllerRegistry::modalWindowWithSubClass(const QString& className,
                                                    QWidget* mainWindow) const
{
    const auto it = m_makers.constFind(className);
    if (it == m_makers.constEnd()) {
        CV_DEBUG(QStringLiteral("No window controller class %1").arg(className));
        return nullptr;
    }
    auto controller = (*it)(mainWindow);
    // A maker may answer nullptr, which is passed on just as for an unknown name.
    if (controller)
        controller->setRanAsModal(true);
    return controller;
}

std::unique_ptr<CBWindowController>
CBWindowControllerRegistry::nonModalPopupWindowWithSubClass(const QString& className,
                                                            QWidget* mainWindow) const
{
    auto controller = modalWindowWithSubClass(className, mainWindow);
    if (controller)
        controller->setRanAsModal(false);
    return controller;
}

int CBWindowControllerRegistry::beginModalWindowWithSubClass(const QString& className,
                                                             CBDocument* document,
                                                             const QString& title,
                                                             QWidget* mainWindow) const
{
    // Destroyed on return, so only the result code outlives the run; a caller that must read the
    // window afterwards uses modalWindowWithSubClass().
    const auto controller = modalWindowWithSubClass(className, mainWindow);
    if (!controller)
        return CBWindowController::kCancelled;
    if (!title.isEmpty())
        controller->setWindowTitle(title);
    controller->setRootDocument(document);
    return controller->showModal();
}

CBWindowController* CBWindowControllerRegistry::beginSheetWindowWithSubClass(
    const QString& className, QWidget* parentWindow, CBDocument* document,
    CBWindowController::SheetEndHandler onEnd) const
{
    auto controller = modalWindowWithSubClass(className, parentWindow);
    if (!controller)
        return nullptr;
    // Set before beginSheet(), which calls prepareItemForBeginEdit(), where a subclass loads what
    // it edits.
    controller->setRootDocument(document);
    // From here the sheet is owned by its parent window and deletes itself when it ends.
    CBWindowController* sheet = controller.release();
    sheet->beginSheet(parentWindow, std::move(onEnd));
    return sheet;
}

QString CBWindowControllerRegistry::unqualified(const QString& className)
{
    // For "cv::CBURLMessageController" colons is 2, so mid(4) drops the namespace; a name without
    // "::" comes back whole.
    const qsizetype colons = className.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? className : className.mid(colons + 2);
}

} // namespace cv
