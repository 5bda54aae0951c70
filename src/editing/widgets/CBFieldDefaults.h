#pragma once

#include "ui/CBWindowController.h"

#include <QHash>

namespace cv
{

class FieldDefaultsEditor;
struct FieldDefaultField;

// The field defaults window: one control per field that new items may be preset with, and the
// switches that date new items today. Every change is stored as it is made; the window has no
// Cancel, and however it closes the settings are written to disk.
class CBFieldDefaults : public CBWindowController
{
    Q_OBJECT
public:
    // `editor` must outlive the window.
    explicit CBFieldDefaults(FieldDefaultsEditor& editor, QWidget* parent = nullptr);

    // The control of a defaults key; nullptr for a key the window does not show.
    QWidget* control(const QString& defaultsKey) const { return m_controls.value(defaultsKey); }

public slots:
    void done(int code) override;

private:
    QWidget* makeControl(const FieldDefaultField& field);

    FieldDefaultsEditor& m_editor;
    QHash<QString, QWidget*> m_controls;
};

} // namespace cv
