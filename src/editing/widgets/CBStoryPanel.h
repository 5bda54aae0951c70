#pragma once

#include "editing/StoryListEditor.h"
#include "ui/CBWindowController.h"

#include <QHash>

class QLabel;
class QPushButton;
class QSpinBox;

namespace cv
{

class CBClearableTextField;

// The story editor: one story of the comic at a time, through its buffer. OK and Previous/Next
// keep what was typed; Cancel leaves the story and its buffer as they were (and takes back a
// story that Add made).
class CBStoryPanel : public CBWindowController
{
    Q_OBJECT
public:
    CBStoryPanel(StoryListEditor& stories, QWidget* parent = nullptr);

    // Shows the selected story's buffer.
    void loadView();
    // What the panel holds, by the story's key.
    StoryListEditor::PanelValues panelValues() const;

    QWidget* control(const QString& key) const { return m_controls.value(key); }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }

public slots:
    void commitWindow() override;
    void cancelWindow() override;
    void editPreviousStory();
    void editNextStory();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* addControl(const QString& key, QWidget* control);
    void updateButtons();

    StoryListEditor& m_stories;
    QHash<QString, QWidget*> m_controls;
    QLabel* m_cover = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

} // namespace cv
