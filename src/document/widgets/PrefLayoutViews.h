#pragma once

#include <QString>

class QWidget;

namespace cv::document
{

struct PrefWindowServices;

// The hand-made parts of the preferences pages that the records name by view: the article list,
// the capitalisation settings, the version and download page, the phone scanner.
namespace PrefLayoutViews
{

inline constexpr char kSortTitleView[] = "sortTitleView";
inline constexpr char kCapitalizationView[] = "capitalizationView";
inline constexpr char kUpdateView[] = "updateView";
inline constexpr char kScannerView[] = "skarpView";

// The view of that name; null for a name that is not one of these.
QWidget* make(const QString& name, const PrefWindowServices& services, QWidget* parent);

QWidget* sortTitleView(const PrefWindowServices& services, QWidget* parent);
QWidget* capitalizationView(const PrefWindowServices& services, QWidget* parent);
QWidget* updateView(const PrefWindowServices& services, QWidget* parent);
QWidget* scannerView(const PrefWindowServices& services, QWidget* parent);

} // namespace PrefLayoutViews

} // namespace cv::document
