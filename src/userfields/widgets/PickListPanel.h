#pragma once

#include <QDialog>
#include <QLabel>

#include "ui/CBImageView.h"
#include <QHash>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace cv
{
class UrlOpener;
} // namespace cv

namespace cv::userfields
{

class LookupItemListController;

// One edit panel of the pick-list manager ("lookupPanel", "comicSeriesPanel", "lookupURLPanel",
// "loanerPanel", "personsPanel", "characterPanel"), shown as a sheet over the window. Its fields
// read and write the edited value through the controller; OK, Cancel, Next and Previous end or
// step the panel edit there.
class PickListPanel final : public QDialog
{
    Q_OBJECT
public:
    PickListPanel(const QString& panelName, LookupItemListController& controller,
                  UrlOpener* urlOpener, QWidget* parent);

    QLineEdit* field(const QString& key) const { return m_fields.value(key); }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* previousButton() const { return m_previous; }
    CBImageView* backdropWell() const { return m_backdrop; }
    QLabel* backdropMessage() const { return m_backdropMessage; }

    // The controls show the edited value again.
    void refresh();

protected:
    void reject() override;

private:
    void addTextField(QFormLayout* form, const QString& key, const QString& title);
    void addImageField(QFormLayout* form, int tag, const QString& key, const QString& title);
    void addBackdropWell(QVBoxLayout* column);
    void refreshBackdrop();

    LookupItemListController& m_controller;
    UrlOpener* m_urlOpener;
    QString m_panelName;
    QHash<QString, QLineEdit*> m_fields;
    QPointer<QComboBox> m_frequency;
    QPointer<CBImageView> m_backdrop;
    QPointer<QLabel> m_backdropMessage;
    QPointer<QLabel> m_backdropBottom;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
};

} // namespace cv::userfields
