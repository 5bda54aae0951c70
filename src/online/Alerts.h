#pragma once

#include <QString>
#include <QStringList>

namespace cv
{

// One modal message with its buttons; the first button is the default one.
struct Alert {
    QString title;
    QString informativeText;
    QStringList buttons;
};

// How logic reaches the user with a question or a warning. The product shows a message box; tests
// script the answers and record what was asked.
class Alerts
{
public:
    virtual ~Alerts() = default;

    // Shows the alert and waits for the user; answers the index of the chosen button in
    // `alert.buttons` (0 for the default one).
    virtual int runModal(const Alert& alert) = 0;
};

} // namespace cv
