/*
 * Builds the preference widgets that need more than a single record, and finds them by name for
 * the page builder. The combo box and the scanner check box made here read their setting while
 * being built and write each change straight back. Simpler check boxes and buttons are still made
 * by PrefPageBuilder, from records put together on the spot. Some handlers hold a reference to the
 * user defaults, so the defaults must outlive the widgets.
 */
#include "document/widgets/PrefLayoutViews.h"

#include "document/BundleInfo.h"
#include "document/UserDefaults.h"
#include "document/widgets/PrefPageBuilder.h"
#include "document/widgets/PrefWindowServices.h"
#include "document/widgets/PrefWordListView.h"
#include "foundation/ProductNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv::document::PrefLayoutViews
{

using namespace Qt::StringLiterals;

namespace
{

// Tags that tell the two word lists apart in drags.
constexpr int kArticleListTag = 1;
constexpr int kExceptionListTag = 2;

// Each of these two keys names the stored setting and is also the object name of its control, so
// changing one changes both.
const QString kCapitalizationMethod = u"kPreferencesCapitalizationMethod"_s;
const QString kSkarpScannerOnStart = u"kSkarpScannerOnStart"_s;

// Without margins of its own, a view lines up with the other controls of the page it is placed on.
QVBoxLayout* columnLayout(QWidget* view)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The methods of title capitalisation, in the order of their stored numbers (from 1).
QStringList capitalizationMethods()
{
    // The stored number is the position here plus one. A new method can therefore only go at the
    // end; inserting one earlier would change the meaning of numbers already stored.
    return {
        QObject::tr("ALL UPPER CASE"),
        QObject::tr("all lower case"),
        QObject::tr("First letter of the title only"),
        QObject::tr("First letter of the title only, unless it starts with a listed word"),
        QObject::tr("Every Word Capitalized (words starting with a digit stay)"),
        QObject::tr("Every Word Capitalized, except the listed words"),
    };
}

QWidget* capitalizationMethodRow(UserDefaults& defaults, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* form = new QFormLayout(row);
    form->setContentsMargins(0, 0, 0, 0);
    auto* methods = new QComboBox(row);
    methods->setObjectName(kCapitalizationMethod);
    methods->addItems(capitalizationMethods());
    // A stored 3 selects index 2, the third method. A stored 0 gives -1, which leaves the box
    // without a choice.
    methods->setCurrentIndex(defaults.intValue(kCapitalizationMethod) - 1);
    // activated() comes only from a choice by the user, so showing the stored method above writes
    // nothing. Index 2 is stored as 3.
    QObject::connect(methods, &QComboBox::activated, methods, [&defaults](int index) {
        defaults.setValue(kCapitalizationMethod, index + 1);
    });
    form->addRow(QObject::tr("Method:"), methods);
    return row;
}

} // namespace

// The name must match a constant exactly, including case. For any other name the null result makes
// the page builder skip the record.
QWidget* make(const QString& name, const PrefWindowServices& services, QWidget* parent)
{
    if (name == QLatin1String(kSortTitleView))
        return sortTitleView(services, parent);
    if (name == QLatin1String(kCapitalizationView))
        return capitalizationView(services, parent);
    if (name == QLatin1String(kUpdateView))
        return updateView(services, parent);
    if (name == QLatin1String(kScannerView))
        return scannerView(services, parent);
    return nullptr;
}

QWidget* sortTitleView(const PrefWindowServices& services, QWidget* parent)
{
    auto* view = new PrefWordListView(
        services.defaults, u"kPreferencesTitleSort"_s, kArticleListTag,
        QObject::tr("Words at the start of a title that sorting skips. Drag a word to reorder."),
        parent);
    view->setMinimumHeight(300);
    return view;
}

QWidget* capitalizationView(const PrefWindowServices& services, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = columnLayout(view);

    CBPrefMetadata adding;
    adding.type = PrefKind::CheckBox;
    adding.labels = {u"AutoCap Series/Comics Titles when adding comics automatically"_s};
    adding.keys = {u"kPreferencesAutoCapAdding"_s};
    // Copies the first record so that both check boxes differ only in label and key.
    CBPrefMetadata typing = adding;
    typing.labels = {u"AutoCap Series/Comics Titles as you type"_s};
    typing.keys = {u"kPreferencesAutoCapTyping"_s};
    // addTo() puts both boxes straight into this column, without the extra page and closing
    // stretch that build() would add. The factory can be empty because neither record names a
    // view.
    PrefPageBuilder(services, {}).addTo(layout, {adding, typing});

    layout->addWidget(capitalizationMethodRow(services.defaults, view));
    auto* exceptions = new PrefWordListView(
        services.defaults, u"kPreferencesCapitalizationExceptions"_s, kExceptionListTag,
        QObject::tr("Words that stay in lower case:"), view);
    exceptions->setMinimumHeight(220);
    layout->addWidget(exceptions, 1);
    return view;
}

QWidget* updateView(const PrefWindowServices& services, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = columnLayout(view);
    auto* version =
        new QLabel(QObject::tr("You are using %1 version %2.")
                       .arg(ProductNames::applicationLongName(), BundleInfo::bundleVersion()),
                   view);
    version->setObjectName(u"bundleVersion"_s);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);
    layout->addWidget(new QLabel(
        QObject::tr("New versions are published on the download page; this program does not "
                    "update itself."),
        view));
    auto* download = new QPushButton(QObject::tr("Open Download Page"), view);
    download->setObjectName(u"openDownloadPage"_s);
    // Without a usable address the button stays visible but cannot be pressed.
    download->setEnabled(services.downloadPage.isValid() && !services.downloadPage.isEmpty());
    // The handler keeps its own copies of the opener and the page, because services is only a
    // reference here and may be gone by the time of the click.
    QObject::connect(download, &QPushButton::clicked, view,
                     [opener = services.openUrl, page = services.downloadPage] {
                         PrefWindowServices::openWith(opener, page);
                     });
    auto* row = new QHBoxLayout;
    row->addWidget(download);
    row->addStretch(1);
    layout->addLayout(row);
    return view;
}

QWidget* scannerView(const PrefWindowServices& services, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = columnLayout(view);
    // The start-up step connects the phone link only when this setting is exactly 1.
    auto* onStart =
        new QCheckBox(QObject::tr("Connect to the phone scanner when the program starts"), view);
    onStart->setObjectName(kSkarpScannerOnStart);
    // The comparison follows the same rule as the start-up step: a stored 2 shows as off, just as
    // it connects nothing.
    onStart->setChecked(services.defaults.intValue(kSkarpScannerOnStart) == 1);
    // Connected after the box has its state, so a stored value other than 0 or 1 is not
    // overwritten merely by showing it.
    QObject::connect(onStart, &QCheckBox::toggled, onStart,
                     [&defaults = services.defaults](bool on) {
                         defaults.setValue(kSkarpScannerOnStart, on ? 1 : 0);
                     });
    layout->addWidget(onStart);

    CBPrefMetadata settings;
    settings.type = PrefKind::PushButton;
    settings.labels = {QObject::tr("Phone Scanner Settings...")};
    // The builder looks the handler up under this exact string, colon included. If the services
    // have no entry for it, the button is shown disabled with a tool tip.
    settings.action = u"openTAVSkarpSettings:"_s;
    PrefPageBuilder(services, {}).addTo(layout, {settings});
    return view;
}

} // namespace cv::document::PrefLayoutViews
