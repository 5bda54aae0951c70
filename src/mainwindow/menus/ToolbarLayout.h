#pragma once

#include <QStringList>
#include <QVariant>

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{

// Where the toolbar's arrangement is kept; the window is given one so that tests keep theirs in
// memory.
class ToolbarSettings
{
public:
    virtual ~ToolbarSettings() = default;
    // The stored arrangement as stored; an invalid value when none is.
    virtual QVariant storedIdentifiers() const = 0;
    virtual void storeIdentifiers(const QStringList& identifiers) = 0;
};

// The arrangement kept in the user defaults under "kPreferencesToolbarIdentifiers".
class UserDefaultsToolbarSettings : public ToolbarSettings
{
public:
    explicit UserDefaultsToolbarSettings(document::UserDefaults& defaults)
        : m_defaults(defaults)
    {
    }
    QVariant storedIdentifiers() const override;
    void storeIdentifiers(const QStringList& identifiers) override;

private:
    document::UserDefaults& m_defaults;
};

// The name under which the palette and the toolbar show an item.
QString toolbarItemLabel(const QString& identifier);

// The command a toolbar item sends: the main menu command it stands for ("sortFieldEditor" sends
// "showSortFieldEditor", "toolbarPrintItem" "printCollection", "Edit Multiple" the document's edit
// of several items), else its identifier.
QString toolbarActionName(const QString& identifier);

// The toolbar a new user sees.
QStringList defaultToolbarIdentifiers();

// The arrangement to show from what is stored: identifiers the toolbar does not know are
// dropped, as are repeats of any item but the space and the separator; nothing stored, or a
// value that is not a list of texts, gives the default arrangement. An empty list stays empty:
// the user removed every item.
QStringList toolbarIdentifiers(const ToolbarSettings& settings);

} // namespace cv::mainwindow
