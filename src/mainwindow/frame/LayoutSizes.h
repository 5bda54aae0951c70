#pragma once

#include <QVariantMap>

#include <optional>

namespace cv::mainwindow
{

// The divider positions of the document window, remembered per layout as fractions: for each
// split, the size of its first part divided by the size of the split, measured across the
// divider. The map is what the settings keep under "kPreferencesLayoutSizes": per layout "<n>"
// a dictionary with "d" (inner split) and "f" (outer split), and "<n>_toggles" with both false.
class LayoutSizes
{
public:
    struct Fractions {
        std::optional<double> inner;
        std::optional<double> outer;
    };

    LayoutSizes() = default;
    // Starts from a stored map; entries of other shapes are kept as they are and read as absent.
    explicit LayoutSizes(QVariantMap stored);

    // The stored fractions of a layout; nothing for a layout never saved. A fraction outside
    // (0, 1), which no window can show, reads as absent.
    Fractions fractions(int layout) const;

    // Records the measured fractions of a layout. A fraction of 0 (a closed pane, or a window
    // not laid out yet) never replaces a stored one; a fraction never measured is left out of
    // the entry, the other one is kept.
    void save(int layout, double inner, double outer);

    QVariantMap toVariantMap() const { return m_sizes; }

    static constexpr char kInnerKey[] = "d";
    static constexpr char kOuterKey[] = "f";

private:
    QVariantMap m_sizes;
};

} // namespace cv::mainwindow
