#pragma once

#include "editing/LinkPanelState.h"
#include "ui/CBWindowController.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cv
{

// The panel in which the edit window edits one web link or one file link: address, description
// and link type. OK is enabled once both texts are filled in. The file-link panel has a Browse
// button that fills the address with a chosen file's path.
class CBLinkPanel : public CBWindowController
{
    Q_OBJECT
public:
    enum class Kind { Online, Local };

    // `linkTypes` are the names of the link types, offered with their position as type.
    CBLinkPanel(Kind kind, const QStringList& linkTypes, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setLink(const LinkPanelState& link);
    LinkPanelState link() const;

    // Fills the address from the clipboard (a URL, else text); nothing when it holds neither.
    void setLinkUrlFromClipboard();
    // Lets the user choose a file; its path becomes the address.
    void browseForLocalLink();
    // Runs the panel modally on `window`, centred across it, top edges level; answers
    // kCommitted or kCancelled.
    int runOn(QWidget* window, bool browseFirst = false);

    QLineEdit* urlField() const { return m_url; }
    QLineEdit* descriptionField() const { return m_description; }
    QComboBox* typeField() const { return m_type; }
    QPushButton* okButton() const { return m_ok; }

signals:
    // Lets tests and callers answer the file chooser; unset, a QFileDialog is used.
    void browseRequested();

private:
    void updateOk();

    Kind m_kind;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace cv
