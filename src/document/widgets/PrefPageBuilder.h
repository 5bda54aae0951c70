#pragma once

#include "document/CBPrefMetadata.h"

#include <functional>
#include <vector>

class QBoxLayout;
class QWidget;

namespace cv::document
{

class PrefBinding;
struct PrefWindowServices;

// Turns the preference records of one page into controls in layouts, each control bound to its
// setting. A box record opens a titled group that takes the following in-box records; the first
// later record outside boxes closes it. The controls keep no reference to the builder.
class PrefPageBuilder
{
public:
    // Makes the hand-made view a layout-view record names ("sortTitleView"); null for none.
    using LayoutViewFactory = std::function<QWidget*(const QString& name, QWidget* parent)>;

    PrefPageBuilder(const PrefWindowServices& services, LayoutViewFactory layoutViews);

    // A new page widget holding the records' controls in order; the caller owns it.
    QWidget* build(const std::vector<CBPrefMetadata>& records, QWidget* parent) const;
    // Adds the records' controls to an existing layout.
    void addTo(QBoxLayout* layout, const std::vector<CBPrefMetadata>& records) const;

private:
    PrefBinding bindingFor(const CBPrefMetadata& record) const;
    // The companion window the record's action opens; empty when there is none.
    std::function<void()> actionFor(const CBPrefMetadata& record) const;

    QWidget* checkBox(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* radioGroup(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* labelAndPopup(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* folderChooser(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* pushButton(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* numberField(const CBPrefMetadata& record, QWidget* parent) const;
    QWidget* note(const CBPrefMetadata& record, QWidget* parent) const;
    // The control of one record that is not a box; null when the record makes none.
    QWidget* control(const CBPrefMetadata& record, QWidget* parent) const;

    const PrefWindowServices& m_services;
    LayoutViewFactory m_layoutViews;
};

} // namespace cv::document
