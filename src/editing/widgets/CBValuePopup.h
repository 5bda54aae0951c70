#pragma once

#include "ui/CBWindowController.h"

namespace cv
{

// The base of the edit windows' small value popups. A popup is a frame that opens next to the
// control it serves and closes by itself on a click elsewhere (that, Escape and Cancel all answer
// 0). OK answers 1. The popups only carry a value in and out; the caller acts on the answer.
class CBValuePopup : public CBWindowController
{
    Q_OBJECT
public:
    explicit CBValuePopup(QWidget* parent = nullptr);

    // 1 after OK (and Clear in the calendar), 0 otherwise.
    int returnCode() const { return m_returnCode; }
    void setReturnCode(int code) { m_returnCode = code; }

    // Places the popup below `anchor` (or above it, where the screen ends), within the screen's
    // available area.
    void placeAt(const QRect& globalAnchor);
    void placeBelow(const QWidget* anchor);

public slots:
    void commitWindow() override;
    void cancelWindow() override;

protected:
    // Finishes with `code` without the window base's commit and end steps: the popups decide
    // nothing about the data.
    void finish(int code);
    // Called on Cancel before the popup closes, to drop what the user changed in it.
    virtual void revert() {}

private:
    int m_returnCode = 0;
};

} // namespace cv
