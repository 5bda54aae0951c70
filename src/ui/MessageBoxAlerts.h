#pragma once

#include "foundation/Alerts.h"

#include <QPointer>
#include <QWidget>

namespace cv
{

// The product's Alerts: a message box over the given window (the main window once it exists).
class MessageBoxAlerts final : public Alerts
{
public:
    explicit MessageBoxAlerts(QWidget* parentWindow = nullptr)
        : m_parent(parentWindow)
    {
    }

    void setParentWindow(QWidget* window) { m_parent = window; }

    int ask(const AlertQuestion& question) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace cv
