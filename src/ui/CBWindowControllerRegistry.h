#pragma once

#include "ui/CBWindowController.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace cv
{

// Makes window controllers by class name, the way tables and callers name the window they want.
// Each window class registers a maker once at start-up; the maker captures the services the
// window needs (alerts, browser, settings), so callers only name the class.
class CBWindowControllerRegistry
{
public:
    using Maker = std::function<std::unique_ptr<CBWindowController>(QWidget* parent)>;

    // Registers `maker` under `className`, replacing an earlier maker of that name.
    void add(const QString& className, Maker maker);

    // Registers T under its own class name (without namespace), made by `maker`.
    template <class T>
    void add(std::function<std::unique_ptr<T>(QWidget*)> maker)
    {
        add(classNameOf<T>(),
            [maker = std::move(maker)](QWidget* parent) -> std::unique_ptr<CBWindowController> {
                return maker(parent);
            });
    }

    // Registers T under its own class name, made by T(parent).
    template <class T>
    void add()
    {
        add<T>([](QWidget* parent) { return std::make_unique<T>(parent); });
    }

    bool contains(const QString& className) const { return m_makers.contains(className); }

    // A new controller of the named class for a modal run, parented to `mainWindow` (the window it
    // centres on); nullptr for an unknown name. The caller owns it and reads it after the run.
    std::unique_ptr<CBWindowController> modalWindowWithSubClass(const QString& className,
                                                                QWidget* mainWindow) const;
    template <class T>
    std::unique_ptr<T> modalWindowWithSubClass(QWidget* mainWindow) const
    {
        auto controller = modalWindowWithSubClass(classNameOf<T>(), mainWindow);
        if (!qobject_cast<T*>(controller.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(controller.release()));
    }

    // The same for a window that is shown and closed without a modal run.
    std::unique_ptr<CBWindowController> nonModalPopupWindowWithSubClass(const QString& className,
                                                                        QWidget* mainWindow) const;

    // Creates, titles (when `title` is not empty), gives the database, runs modally and answers the
    // code; an unknown class answers kCancelled without showing anything.
    int beginModalWindowWithSubClass(const QString& className, CBDocument* document,
                                     const QString& title, QWidget* mainWindow) const;

    // Creates and begins a sheet on `parentWindow`; the sheet owns itself until it ends and then
    // calls `onEnd` with its code. Answers the controller (nullptr for an unknown class).
    CBWindowController*
    beginSheetWindowWithSubClass(const QString& className, QWidget* parentWindow,
                                 CBDocument* document,
                                 CBWindowController::SheetEndHandler onEnd) const;

    // "CBURLMessageController" for cv::CBURLMessageController.
    template <class T>
    static QString classNameOf()
    {
        return unqualified(QString::fromLatin1(T::staticMetaObject.className()));
    }

private:
    static QString unqualified(const QString& className);

    QHash<QString, Maker> m_makers;
};

} // namespace cv
