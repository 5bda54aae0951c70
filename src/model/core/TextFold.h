#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace cv::model
{

// Folding of texts for the [c] (case) and [d] (diacritics) options of predicates: each UTF-16
// unit maps to at most one unit, combining marks drop out under [d]. Table-driven so that
// evaluating a predicate over many objects allocates nothing once warmed up.
class TextFold
{
public:
    TextFold(bool caseInsensitive, bool diacriticInsensitive)
        : m_case(caseInsensitive)
        , m_diacritics(diacriticInsensitive)
    {
    }
    bool isIdentity() const { return !m_case && !m_diacritics; }

    // Appends the folded text to `out` (which is cleared first).
    void fold(QStringView text, std::u16string& out) const;
    QString fold(QStringView text) const;

private:
    template <class Unit>
    Unit* foldInto(QStringView text, Unit* out) const;

    bool m_case;
    bool m_diacritics;
};

} // namespace cv::model
