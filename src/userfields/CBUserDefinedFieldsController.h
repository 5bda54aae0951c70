#pragma once

#include "userfields/CBUserDefinedFieldDefinition.h"
#include "userfields/StepProgress.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class PreferenceStore;
class UserDefinedFieldRegistry;
namespace document
{
class UserDefaults;
}
namespace model
{
class ObjectContext;
}
} // namespace cv

namespace cv::userfields
{

// The user's answer to a message with a "Do not show this message again" box.
struct CheckboxAnswer {
    bool ok = false;
    bool checked = false;
};

// The controller of the "UserDefinedFields" window: the working copies of every field, grouped
// by the lists they are shown in, with adding, removing, reordering, editing, retyping and moving
// between groups, the questions these ask, and the save on OK that turns the copies into the
// stored fields and rewrites the items' values where a change requires it.
class CBUserDefinedFieldsController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kDeleteWarningKey =
        QStringLiteral("kPreferencesShowUDFDeleteWarning");
    static inline const QString kChangeFieldTypeWarningKey =
        QStringLiteral("kPreferencesShowUDFChangeFieldTypeWarning");
    static inline const QString kChangeTableViewTypeWarningKey =
        QStringLiteral("kPreferencesShowUDFChangeTableViewTypeWarning");
    static inline const QString kHeaderTitleKey = QStringLiteral("kPreferencesUDFHeaderTitle");

    struct Setup {
        model::ObjectContext& context;
        UserDefinedFieldRegistry& registry;
        Alerts& alerts;
        document::UserDefaults& defaults;
        // The database's preferences, which hold the saved column, sort and folder sets.
        PreferenceStore& preferences;
        const CBApplicationDelegate* tables = nullptr;
        // A message with a "Do not show this message again" box.
        std::function<CheckboxAnswer(const QString& title, const QString& message)> askWithCheckbox;
        // Saves the open database; false when it could not.
        std::function<bool()> saveDocument;
        // The application's list types and their names.
        QList<int> listTypes = {UserDefinedListType::Items, UserDefinedListType::Sections};
        QString itemName = QStringLiteral("Comic");
    };

    // The outline's columns, by identifier.
    enum Column { Name, Type, Default };

    // One row of the outline: a group row (copy -1) or a copy in its group.
    struct Row {
        int copy = -1;
        int group = -1;
    };

    explicit CBUserDefinedFieldsController(Setup setup, QObject* parent = nullptr);

    // --- Copies and the outline -----------------------------------------------------------------
    void loadUserDefinedFields();
    const std::vector<CBUserDefinedFieldDefinition>& userDefinedFields() const { return m_copies; }
    const std::vector<CBUserDefinedFieldDefinition>& labelDefinitions() const { return m_groups; }
    const std::vector<Row>& rows() const { return m_rows; }
    const CBUserDefinedFieldDefinition* definitionAt(int row) const;
    bool hasGroups() const { return !m_groups.empty(); }
    QString listTypeName(int listType) const;
    QString tabTitle() const;
    QString tabSubCollectibleTitle() const;
    QString previewTitle() const;
    bool hasChanges() const;
    // The copies the preview of a list type shows, in display order.
    std::vector<const CBUserDefinedFieldDefinition*> previewFields(int listType) const;

    // --- Editing (each answers the row to select afterwards, -1 for none) ------------------------
    int addField(int fieldType, int selectedRow);
    int removeField(int row);
    int moveFieldUp(int row);
    int moveFieldDown(int row);
    // Sets a cell: the name, the default (its stored form) or the type by its shown name.
    void setObjectValue(int row, Column column, const QString& value);
    // A dragged copy dropped on a group; `childIndex` -1 is the group row itself.
    bool dropOnGroup(int copy, int group, int childIndex);
    // A dragged copy dropped between top-level rows at `position`: it keeps its lists and moves
    // before the position-th copy shown (its group still holds it).
    bool dropAtTopLevel(int copy, int position);

    // --- Field names ----------------------------------------------------------------------------
    // False, after telling the user, when a field left has an empty name or one another field
    // has (case aside).
    bool fieldNamesAcceptable();

    // --- Closing ------------------------------------------------------------------------------
    // True when the window may close without saving: nothing changed, or the user discards.
    bool shouldCancel();
    // True when nothing needs a warning or the user confirmed it.
    bool shouldSaveUserDefinedFields();
    // The save of OK: the stored fields take the copies; the items follow where needed. Refused
    // (false, nothing stored) while a name is not acceptable.
    bool saveUserDefinedFields();
    // Whether the last save rewrote the items' values.
    bool rewroteItems() const { return m_rewroteItems; }
    // Told how far a save that rewrites the items has come.
    void setProgress(StepProgress progress) { m_progress = std::move(progress); }

signals:
    void changed();

private:
    struct Lists {
        std::vector<size_t> deleted;
        std::vector<size_t> typeChanges;
        std::vector<size_t> listChanges;
        bool empty() const { return deleted.empty() && typeChanges.empty() && listChanges.empty(); }
    };

    void reload();
    void sortCopies(std::vector<CBUserDefinedFieldDefinition>& copies) const;
    int rowOfCopy(size_t copy) const;
    bool warnings(const QString& key) const;
    CheckboxAnswer askCheckbox(const QString& title, const QString& message, const QString& key);
    void changeFieldType(CBUserDefinedFieldDefinition& copy, int newType);
    // Why `name` cannot be a field's (`renamed` aside): an empty text for no name, else the
    // name that is taken; nothing when it can.
    std::optional<QString> refusedName(const QString& name,
                                       const CBUserDefinedFieldDefinition* renamed) const;
    // True when the name can be taken; otherwise the user is told why and false comes back.
    bool tellWhenRefused(const QString& name, const CBUserDefinedFieldDefinition* renamed);
    Lists changeLists() const;

    Setup m_setup;
    std::vector<CBUserDefinedFieldDefinition> m_copies;
    std::vector<CBUserDefinedFieldDefinition> m_groups;
    std::vector<Row> m_rows;
    bool m_rewroteItems = false;
    StepProgress m_progress;
};

} // namespace cv::userfields
