#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace cv
{

namespace document
{
class UserDefaults;
}

class UrlOpener;

// The add and update settings sheet without its widgets: which fields and images an online add
// takes over and which fields an online update may overwrite. Every choice is a settings integer
// written at once, as the sheet's controls change it; OK and Cancel only end the sheet, and OK
// also lets a pending update go on (proceedWithUpdate()).
class AddUpdateSettings : public QObject
{
    Q_OBJECT
public:
    // Asks for the sheet, in its update-only layout, before an update of selected items.
    static constexpr char kShowBeforeUpdateKey[] = "kPreferencesShowAddUpdateWindow";

    // How the add box offers a group: taken or not, or (the back cover) never, always, or only a
    // cover the reply marks as a wraparound cover.
    enum class AddKind { TakeOrNot, BackCover };
    // How the update box offers a group: a single value, or the entries of a list.
    enum class UpdateKind { Value, List };

    struct FieldGroup {
        QString label;
        QString addKey;
        QString updateKey;
        AddKind addKind;
        UpdateKind updateKind;
    };

    // A choice offered for a group: its label and the value stored for it.
    struct Choice {
        QString label;
        int value;
    };

    // The person-image switches of each box.
    enum class PersonImages { DownloadCast, DownloadCrew, UpdateCast, UpdateCrew };

    explicit AddUpdateSettings(document::UserDefaults& defaults, QObject* parent = nullptr);

    // The field groups in the order the boxes show them.
    static const QList<FieldGroup>& fieldGroups();
    static QString personImagesKey(PersonImages which);

    static QList<Choice> addChoices(AddKind kind);
    static QList<Choice> updateChoices(UpdateKind kind);

    // The stored choices, read as the add and update rules read them: an add value other than 1
    // or 2 takes nothing; an update value other than 0 or 1 overwrites.
    int addChoice(int group) const;
    int updateChoice(int group) const;
    void setAddChoice(int group, int value);
    void setUpdateChoice(int group, int value);

    bool personImages(PersonImages which) const;
    void setPersonImages(PersonImages which, bool on);

    // The person-image choices of a box are offered while either of its two switches is on.
    bool isAddCastCrewImagesEnabled() const { return m_addCastCrewImagesEnabled; }
    bool isUpdateCastCrewImagesEnabled() const { return m_updateCastCrewImagesEnabled; }
    // Reads the four switches again, for values changed behind the sheet's back.
    void enableImagesDropdowns();

    // True when the settings ask for the sheet before an update.
    static bool shouldShowBeforeUpdate(const document::UserDefaults& defaults);
    // The user's choice whether the sheet comes before every update.
    bool showsBeforeUpdate() const { return shouldShowBeforeUpdate(m_defaults); }
    void setShowsBeforeUpdate(bool show);

    bool isUpdateOnlyLayout() const { return m_updateOnly; }
    void setUpdateOnlyLayout(bool updateOnly);
    // "Update Automatically Settings" in the update-only layout.
    QString windowTitle() const;
    QString explanation() const;

    // The help page on the maker's site; empty while the site is not set.
    static QString helpAddress(const QString& makerSite);
    void showHelp(const QString& makerSite, UrlOpener& opener) const;

    // OK: a pending update may go on. Cancel ends the sheet without a word, so it does not run.
    void close();

signals:
    void imagesEnabledChanged();
    void layoutChanged();
    void proceedWithUpdate();

private:
    document::UserDefaults& m_defaults;
    bool m_updateOnly = false;
    bool m_addCastCrewImagesEnabled = false;
    bool m_updateCastCrewImagesEnabled = false;
};

} // namespace cv
