#pragma once

#include <QLineEdit>
#include <QStringList>

namespace cv
{

namespace document
{
class UserDefaults;
}

// A title field that capitalises as the user types, by the method chosen in the settings, and
// hands each keystroke's text to what it edits through valueEdited(). The caret stays where it
// was. Text that the field's validator refuses is not accepted (the line edit's own rule).
class CBTitleTextField : public QLineEdit
{
    Q_OBJECT
public:
    struct Capitalization {
        bool whileTyping = false;
        int method = 0;
        QStringList exceptions;
    };
    // Read from the settings at each keystroke, so a change in the preferences applies at once.
    static Capitalization capitalization(const document::UserDefaults& defaults);

    // `text` capitalised for the field. The spaces around the words are kept, so that a word
    // can be followed by the next one; a method that gives nothing leaves the text as typed.
    static QString capitalizedWhileTyping(const QString& text, const Capitalization& settings);

    explicit CBTitleTextField(const document::UserDefaults& defaults, QWidget* parent = nullptr);

signals:
    // The text to store for each keystroke: capitalised when the settings ask for it.
    void valueEdited(const QString& text);

private:
    void capitalizeEdit(const QString& typed);

    const document::UserDefaults& m_defaults;
};

} // namespace cv
