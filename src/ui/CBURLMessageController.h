#pragma once

#include "ui/CBWindowController.h"

class QLabel;
class QPushButton;

namespace cv
{

class CBLinkLabel;
class UrlOpener;

// A message with a clickable web link and one of three button sets: OK; OK and Cancel; Yes and
// No. Each button stores its code and closes the window, so showModal() answers kClosed and the
// caller reads returnCode() afterwards.
class CBURLMessageController : public CBWindowController
{
    Q_OBJECT
public:
    // The codes of the four buttons. Closing the window leaves returnCode() at ok.
    enum ReturnCode { kOK = 0, kCancel = 1, kYes = 2, kNo = 3 };

    CBURLMessageController(UrlOpener& urlOpener, QWidget* parent = nullptr);

    // Fills the window and lays out the chosen buttons; when both `onlyOK` (or `okCancel`) and
    // `yesNo` are set, only the OK row is laid out.
    void initWithMessage(const QString& message, const QString& urlTitle, const QString& url,
                         bool onlyOK, bool okCancel, bool yesNo);

    int returnCode() const { return m_returnCode; }
    QString webLink() const { return m_webLink; }

    QLabel* messageTextField() const { return m_message; }
    CBLinkLabel* linkLabel() const { return m_linkLabel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }

    // Each run starts with no button pressed.
    bool prepareItemForBeginEdit() override;

public slots:
    void OKClicked() { finishWith(kOK); }
    void cancelClicked() { finishWith(kCancel); }
    void YesClicked() { finishWith(kYes); }
    void NoClicked() { finishWith(kNo); }
    // Opens the stored address in the browser when there is one.
    void linkClicked();

    // Escape answers as the refusing button of the set shown (Cancel or No); with only OK it
    // closes the window like its close button.
    void cancelWindow() override;

private:
    void finishWith(int code);
    void layOutContent();
    void layOutButtons();

    UrlOpener& m_urlOpener;
    QLabel* m_message;
    CBLinkLabel* m_linkLabel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_yes;
    QPushButton* m_no;
    int m_returnCode = kOK;
    QString m_webLink;
};

} // namespace cv
