#pragma once

#include "online/CBSearchResult.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QWidget;

namespace cv
{

class AddWindow;
class AddWindowPresenter;
class CBAddController;

namespace document
{
class UserDefaults;
}

// What the application's barcode routing needs of the add window: made on first use (its queues
// read then), codes queued on its barcode tab without showing it, and run modally. The window
// and its tabs live until the host goes.
class AddWindowHost : public QObject
{
    Q_OBJECT

public:
    // Everything given must outlive the host; `parentWindow` may be null.
    AddWindowHost(const SearchResultServices& services, CBAddController& pipeline,
                  document::UserDefaults& defaults, QString supportFolder,
                  QWidget* parentWindow = nullptr);
    ~AddWindowHost() override;

    // Queues one search per code on the barcode tab, which is brought to the front.
    void sendToAddWindow(const QStringList& barcodes);
    // Runs the window modally, centred on the main window; returns when it closes.
    int runAddWindow();
    bool isOpen() const;

    AddWindowPresenter& presenter();
    AddWindow& window();

private:
    const SearchResultServices& m_services;
    CBAddController& m_pipeline;
    document::UserDefaults& m_defaults;
    QString m_supportFolder;
    QPointer<QWidget> m_parentWindow;
    std::unique_ptr<AddWindowPresenter> m_presenter;
    std::unique_ptr<AddWindow> m_window;
};

} // namespace cv
