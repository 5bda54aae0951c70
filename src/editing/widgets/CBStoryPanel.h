#pragma once

#include "editing/ComicEditRules.h"
#include "editing/CoverWells.h"
#include "editing/StoryListEditor.h"
#include "ui/CBWindowController.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cv
{

class Alerts;
class CBApplicationDelegate;
class CBClearableTextField;
class CBImageView;
class CBPersonListEditor;

namespace userfields
{
class CBUserDefinedTabController;
class CBUserDefinedTabView;
class UDFValueWrapper;
} // namespace userfields

namespace model
{
class CBComicStory;
class NotificationCenter;
class ObjectContext;
} // namespace model

// What the story panel needs beyond the stories: its credit and character tables (none without
// a context) and the title's capitalisation.
struct StoryPanelSetup {
    model::ObjectContext* context = nullptr;
    model::NotificationCenter* notifications = nullptr;
    QStringList roles;
    // Turns the names typed into the tables into persons and roles when a story is left.
    const CBApplicationDelegate* metadata = nullptr;
    // The story title's capitalise button.
    ComicEditRules::Capitalization capitalization;
    // "kPreferencesTitleSort": the words the sort title leaves off the front.
    QStringList sortWords;
    // "kPreferencesUDFHeaderTitle": the label of the user-defined tab.
    QString udfHeaderTitle;
    // The pick-list manager on a list with a value chosen; the edit column of the credit and
    // character tables opens it on the row's person. None: that column opens the person editor.
    std::function<void(const QString& list, const QString& preselected)> openPickList;
    // Tells the user why a story's user-defined value cannot be stored (a whole number, decimal
    // or date that is none). None: the panel has no one to tell, and leaves the values unchecked.
    Alerts* alerts = nullptr;
};

// The story editor: one story of the comic at a time, through its buffer. OK and Previous/Next
// keep what was typed; Cancel leaves the story and its buffer as they were (and takes back a
// story that Add made).
class CBStoryPanel : public CBWindowController
{
    Q_OBJECT
public:
    // How a picture dropped on the story's cover well is taken.
    struct CoverSettings {
        int dropSetting = 1; // 1 copy, 2 link; the story well copies unless told to link
        int saveImageIn = 0; // 1: every chosen file is copied into the image folder
        QString imageFolder;
        QString temporaryRoot;
        // The cover image search for a story: the chosen picture's file. None: no Find button.
        std::function<std::optional<QString>(const model::CBComicStory& story)> findCover;
    };
    static constexpr int kStoryWellTag = 9;
    using Setup = StoryPanelSetup;

    CBStoryPanel(StoryListEditor& stories, CoverSettings covers, QWidget* parent = nullptr,
                 Setup setup = {});
    ~CBStoryPanel() override;

    CBImageView* coverWell() const { return m_coverWell; }
    const CoverWells& coverWells() const { return m_covers; }

    // Shows the selected story's buffer.
    void loadView();
    // What the panel holds, by the story's key.
    StoryListEditor::PanelValues panelValues() const;

    QWidget* control(const QString& key) const { return m_controls.value(key); }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    // The selected story's credits and characters; nullptr without a context.
    CBPersonListEditor* credits() const { return m_credits; }
    CBPersonListEditor* characters() const { return m_characters; }
    // The control of the story's user-defined field `metaKey`; nullptr when the field is not
    // on the section list.
    QWidget* userDefinedControl(const QString& metaKey) const;

public slots:
    // The story title recapitalised by the settings' method.
    void capitalizeTitle();
    // The sort title made from the story title.
    void makeSortTitle();
    // The cover well's buttons: a picture file chosen with a file chooser, or no cover.
    void browseForCover();
    void setCover(const QString& path);
    void clearCover();
    void commitWindow() override;
    void cancelWindow() override;
    void editPreviousStory();
    void editNextStory();
    // Searches the web for the selected story's cover; the picture chosen becomes its cover.
    void findStoryCover();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* addControl(const QString& key, QWidget* control);
    // The story's user-defined fields, one control per field of the section list.
    void buildUserDefinedTab(QTabWidget& tabs);
    void loadUserDefinedFields();
    void saveUserDefinedFields();
    // False, after telling the user and showing the field, when the user-defined tab holds what
    // cannot be stored: the story stays open in the panel and its buffer keeps its values.
    bool userDefinedReadable();
    void fillPickLists();
    void updateButtons();
    void buildPeopleTab(QTabWidget& tabs);
    // The selected story's typed names become persons; the tables let the story go.
    void leavePeople(bool keep);
    void showCover();
    // The cover chosen in the panel into the selected story's buffer: a fresh or (by the
    // settings) any picture is copied into the image folder, other files are linked.
    void saveCover();

    StoryListEditor& m_stories;
    QHash<QString, QWidget*> m_controls;
    CoverSettings m_settings;
    CoverWells m_covers;
    CBImageView* m_coverWell = nullptr;
    QLabel* m_cover = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    Setup m_setup;
    QTabWidget* m_tabs = nullptr;
    CBPersonListEditor* m_credits = nullptr;
    CBPersonListEditor* m_characters = nullptr;
    // The user-defined tab of the section list and the buffer it edits.
    std::unique_ptr<userfields::CBUserDefinedTabController> m_userDefined;
    userfields::CBUserDefinedTabView* m_userDefinedView = nullptr;
    std::unique_ptr<userfields::UDFValueWrapper> m_userDefinedBuffer;
};

} // namespace cv
