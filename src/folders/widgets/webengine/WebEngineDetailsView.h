#pragma once

#include "folders/widgets/DetailsView.h"

#include <QWebEngineView>

namespace cv
{

// The details pane as a web engine view, as the product shows it: scripts off, local pages
// kept from remote content, and every navigation decided by the link policy.
class WebEngineDetailsView : public QWebEngineView, public DetailsView
{
    Q_OBJECT

public:
    explicit WebEngineDetailsView(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void showPage(const QByteArray& html, const QString& baseFolder) override;
    void setPageFont(const QFont& font) override;
};

} // namespace cv
