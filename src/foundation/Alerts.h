#pragma once

#include <QString>
#include <QStringList>

namespace cv
{

// How serious a question looks to the user; the product picks the matching icon.
enum class AlertStyle { Information, Warning, Critical, Question };

// One question put to the user: a message, an optional explanation and the buttons to choose from,
// named in the order they are offered.
struct AlertQuestion {
    AlertStyle style = AlertStyle::Information;
    QString title;
    QString message;
    QString informativeText;
    QStringList buttons;
    int defaultButton = 0; // index into buttons: what Return chooses
    int escapeButton = -1; // index into buttons: what Escape or closing the box chooses; -1: last
};

// Asks the user and answers the index of the chosen button. Logic reaches the user only through
// this, so its questions can be answered by a script in tests. The product shows a message box.
class Alerts
{
public:
    virtual ~Alerts() = default;

    // Blocks until the user chooses; answers an index into question.buttons (0 when it is empty).
    virtual int ask(const AlertQuestion& question) = 0;

    // A message with a single OK button.
    void inform(const QString& title, const QString& message,
                AlertStyle style = AlertStyle::Information)
    {
        ask({style, title, message, {}, {QStringLiteral("OK")}, 0, 0});
    }

    // The button index that closing the box stands for.
    static int escapeIndex(const AlertQuestion& question)
    {
        if (question.buttons.isEmpty())
            return 0;
        if (question.escapeButton >= 0 && question.escapeButton < question.buttons.size())
            return question.escapeButton;
        return int(question.buttons.size()) - 1;
    }
};

} // namespace cv
