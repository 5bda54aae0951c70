#pragma once

#include "userfields/CBUserDefinedTabController.h"
#include "userfields/UDFLayout.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace cv::userfields
{

class UDFClearableLineEdit;

// The user-defined tab of an edit window: one group of controls per field of its list type, in
// two columns placed by UDFLayout, laid out again when the tab is resized. It copies its controls
// into the controller's groups before a save and shows the groups after a load; the checkbox
// lists show the controller's proxies and pass their clicks on.
class CBUserDefinedTabView : public QScrollArea
{
    Q_OBJECT
public:
    struct Group {
        QLabel* label = nullptr;
        QWidget* control = nullptr;
        UDFClearableLineEdit* line = nullptr; // text, numbers
        QComboBox* combo = nullptr;           // pick list; the year box of a date
        QComboBox* month = nullptr;
        QComboBox* day = nullptr;
        QCheckBox* checkbox = nullptr;
        QSpinBox* stepper = nullptr;
        QTableWidget* table = nullptr;
        QLineEdit* addField = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* listButton = nullptr;
    };

    explicit CBUserDefinedTabView(CBUserDefinedTabController& controller,
                                  QWidget* parent = nullptr);
    ~CBUserDefinedTabView() override;

    CBUserDefinedTabController& controller() const { return m_controller; }
    // The tab's label: "kPreferencesUDFHeaderTitle" when set, else "User Defined".
    static QString userDefinedTitle(const QString& headerTitle);

    // Builds one group per field of the controller's list type.
    void showUserDefinedFields();
    // Places every group again for a view `width` wide.
    void updatePosition(int width);
    // The controls show the controller's groups (after a load).
    void showStates();
    // The controller's groups take the controls' values (before a save).
    void readStates();

    const std::vector<Group>& groups() const { return m_groups; }

    // What the tab holds of pick-list values while the pick-list manager runs: the manager may
    // rename or delete any of them, and a deleted value must not come back with the next save.
    struct PickListHold {
        CheckboxListStates checks;
        struct Shown {
            QString metaKey;
            QString text;
            std::optional<qint64> id; // the value the text named, when it named one
        };
        std::vector<Shown> combos;
    };
    // Lets go of every checkbox list's proxies and notes each pick list's value.
    PickListHold holdPickLists();
    // Makes the checkbox lists again with their checks, and shows each pick list's value under
    // its name now, or nothing when the value was deleted.
    void resumePickLists(const PickListHold& hold);
    QWidget* documentView() const { return m_document; }
    // The main control of a field; nullptr when the tab has none.
    QWidget* controlFor(const QString& metaKey) const;
    const Group* groupFor(const QString& metaKey) const;
    // Wide enough that every field's controls keep a usable width side by side.
    QSize minimumSizeHint() const override;

    // The pick-list manager on a field's list (its meta key), with the current text chosen; it
    // runs modally, and the field offers the list as the manager left it.
    using PickListOpener = std::function<void(const QString& metaKey, const QString& current)>;
    // What the list buttons open. Without it they open nothing.
    void setPickListOpener(PickListOpener opener) { m_pickListOpener = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<int> fieldTypes() const;
    void createGroup(const UDFGroupState& state);
    void showProxies(int tag);
    void placeGroup(Group& group, const UDFGroupGeometry& geometry);
    QComboBox* dateBox(const QString& placeholder, const QStringList& items);

    CBUserDefinedTabController& m_controller;
    QPointer<QWidget> m_document;
    std::vector<Group> m_groups;
    PickListOpener m_pickListOpener;
    bool m_filling = false;
};

} // namespace cv::userfields
