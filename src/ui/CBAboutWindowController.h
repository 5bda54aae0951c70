#pragma once

#include "ui/CBWindowController.h"

#include <QVersionNumber>

class QLabel;

namespace cv
{

// The About window: the application's long name, its version as ".minor.build" and its picture.
// It has no result and ends by its close button.
class CBAboutWindowController : public CBWindowController
{
    Q_OBJECT
public:
    // `version` defaults to the application's version when null.
    explicit CBAboutWindowController(QWidget* parent = nullptr,
                                     const QVersionNumber& version = QVersionNumber());

    // ".5.3" for 4.5.3, ".0.0" for 4: the minor and build numbers, missing ones as 0.
    static QString versionText(const QVersionNumber& version);

    QLabel* appTitle() const { return m_title; }
    QLabel* appVersion() const { return m_version; }
    QLabel* imageView() const { return m_image; }

private:
    QLabel* m_title;
    QLabel* m_version;
    QLabel* m_image;
};

} // namespace cv
