#include "ui/MessageBoxAlerts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace cv
{

namespace
{

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Information:
        return QMessageBox::Information;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    case AlertStyle::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int MessageBoxAlerts::ask(const AlertQuestion& question)
{
    QMessageBox box(iconFor(question.style), question.title, question.message,
                    QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(question.informativeText);
    // The explanation often quotes a server or a file: it is shown as written, never as markup
    // (links in it would open at a click).
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QStringList names = question.buttons;
    if (names.isEmpty())
        names.append(QStringLiteral("OK"));

    const int escape = Alerts::escapeIndex(question);
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Roles only order the buttons the platform's way; the answer is the index we were given.
        const auto role = i == escape ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.append(box.addButton(names.at(i), role));
    }
    if (question.defaultButton >= 0 && question.defaultButton < buttons.size())
        box.setDefaultButton(buttons.at(question.defaultButton));
    box.setEscapeButton(buttons.at(escape));
    box.exec();

    const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? escape : int(chosen);
}

} // namespace cv
