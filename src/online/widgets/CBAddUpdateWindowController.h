#pragma once

#include "ui/CBWindowController.h"

class QGroupBox;
class QLabel;

namespace cv
{

class AddUpdateSettings;
class UrlOpener;

// The add and update settings sheet: the add box (what an online add takes over) beside the
// update box (what an online update may overwrite), an explanatory line, Help, Cancel and OK.
// Every control writes its setting at once. In the update-only layout the add box is hidden and
// OK lets the pending update go on; Cancel leaves it unrun.
class CBAddUpdateWindowController : public CBWindowController
{
    Q_OBJECT
public:
    // The settings and the opener must outlive the window; `makerSite` is the help page's host.
    CBAddUpdateWindowController(AddUpdateSettings& settings, UrlOpener& opener, QString makerSite,
                                QWidget* parent = nullptr);

    void setUpdateOnlyLayout(bool updateOnly);

public slots:
    // OK: tells the settings, so a pending update goes on, then ends committed.
    void commitWindow() override;

protected:
    // The sheet is kept and opened again: it shows the settings as they are now.
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* makeAddBox();
    QGroupBox* makeUpdateBox();
    void showLayout();
    void loadValues();

    AddUpdateSettings& m_settings;
    UrlOpener& m_opener;
    QString m_makerSite;
    QGroupBox* m_addBox;
    QGroupBox* m_updateBox;
    QLabel* m_message;
};

} // namespace cv
