#pragma once

#include "document/MenuValidation.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

class QWidgetAction;

namespace cv::mainwindow
{

class ActionRegistry;
class ToolbarSettings;

// The document window's toolbar. It shows the registry's actions in the arrangement kept in the
// settings, makes the "Edit Multiple" item itself, and enables the editing and lending items by
// the item list's selection. Items that are controls rather than commands (the quick search
// field, the sync status) are handed in as widgets.
class MainToolbar : public QToolBar
{
    Q_OBJECT
public:
    // `registry` and `settings` must outlive the toolbar.
    MainToolbar(ActionRegistry& registry, ToolbarSettings& settings, QWidget* parent = nullptr);

    // The "Edit Multiple" item: its label, tool tip and image, the tag 999, sending the edit of
    // several items. Made once in `registry`.
    static QAction* editMultipleItem(ActionRegistry& registry);

    // Shows `widget` for `identifier` instead of a command; the toolbar takes ownership.
    void setItemWidget(const QString& identifier, QWidget* widget);

    // The identifiers shown, in order.
    QStringList identifiers() const { return m_identifiers; }
    // Shows the arrangement kept in the settings.
    void reload();
    // Stores and shows a new arrangement.
    void setIdentifiers(const QStringList& identifiers);

    // Enables the items for the item list's selection; the items without a rule stay enabled.
    void validate(const document::SelectionSnapshot& selection);

    // Opens the customize dialog; its arrangement is stored and shown when the user commits.
    void customize();

private:
    QAction* actionFor(const QString& identifier);
    void clearItems();

    ActionRegistry& m_registry;
    ToolbarSettings& m_settings;
    QStringList m_identifiers;
    QHash<QString, QWidgetAction*> m_widgetItems;
    // Spaces and separators of the arrangement shown; the toolbar may delete some itself.
    QList<QPointer<QAction>> m_madeItems;
};

} // namespace cv::mainwindow
