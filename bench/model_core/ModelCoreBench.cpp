// Key-path and predicate evaluation over stand-in classes: 100,000 comics, each in one of 1,000
// series. Prints "name: value unit" lines.

#include "model/core/ClassBuilder.h"
#include "model/core/KeyPath.h"
#include "model/core/Predicate.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <memory>
#include <vector>

using namespace cv::model;

namespace
{

// Times key paths and predicates over objects held in memory. Both classes describe their members
// through staticClassInfo, which is what lets paths and predicates reach them by name. The main
// function links each comic to a series, then runs one path and two predicates over the same
// comics; the text lengths and match counts feed the exit code.
class BenchSeries : public Object
{
    CV_REFLECTABLE
public:
    QString m_name;
    ObjectSet m_comics;
};

class BenchComic : public Object
{
    CV_REFLECTABLE
public:
    QString m_title;
    qint64 m_status = 0;
    BenchSeries* m_series = nullptr;
};

const ClassInfo& BenchSeries::staticClassInfo()
{
    // Built on the first call and kept for the life of the process, so later calls return the same
    // description.
    static const auto ci = ClassBuilder<BenchSeries>("BenchSeries", "Series")
                               .attr("DisplayName", &BenchSeries::m_name)
                               .toMany("Comics", &BenchSeries::m_comics, "Comic", "Series")
                               .selfAlias("Delegate")
                               .build();
    return *ci;
}

const ClassInfo& BenchComic::staticClassInfo()
{
    static const auto ci = ClassBuilder<BenchComic>("BenchComic", "Comic")
                               .attr("Title", &BenchComic::m_title)
                               .attr("CollectionStatus", &BenchComic::m_status)
                               .toOne("Series", &BenchComic::m_series, "Series", "Comics")
                               .build();
    return *ci;
}

void print(const char* name, double value, const char* unit)
{
    QTextStream(stdout) << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << '\n';
}

} // namespace

int main()
{
    constexpr int kComics = 100000;
    // Declared before the comics and so destroyed after them; the comics hold plain pointers to
    // these objects.
    std::vector<std::unique_ptr<BenchSeries>> series;
    std::vector<std::unique_ptr<BenchComic>> comics;
    for (int i = 0; i < 1000; ++i) {
        auto s = std::make_unique<BenchSeries>();
        s->m_name = QStringLiteral("Série Numéro %1 of the Harbor").arg(i);
        series.push_back(std::move(s));
    }
    for (int i = 0; i < kComics; ++i) {
        auto c = std::make_unique<BenchComic>();
        c->m_title = QStringLiteral("Issue %1").arg(i);
        c->m_status = i % 5;
        // Goes through the declared relation instead of assigning the member. The remainder gives
        // each series 100 comics.
        c->setToOne(*c->propertyNamed(u"Series"), series[static_cast<size_t>(i % 1000)].get());
        comics.push_back(std::move(c));
    }

    QElapsedTimer timer;
    // Parsed once, outside the timed loop, so only evaluation is measured.
    const KeyPath twoHops(u"Series.Delegate.DisplayName");
    qint64 length = 0;
    timer.start();
    for (int round = 0; round < 5; ++round)
        for (const auto& c : comics)
            length += twoHops.evaluate(*c).stringRef().size();
    // Five rounds over 100,000 comics with three names in the path make 1.5 million steps to
    // divide by.
    const double perHop = static_cast<double>(timer.nsecsElapsed()) / (5.0 * kComics * 3);
    print("keypath_ns_per_hop", perHop, "ns");

    // As in Cocoa predicates, [cd] asks to ignore case and diacritics, so NUMERO is meant to find
    // Numéro. The number fits series 99 and 990 to 999: 11 series, or 1,100 comics.
    const Predicate contains =
        Predicate::parse(u"Series.DisplayName CONTAINS[cd] %@", {QStringLiteral("NUMERO 99")});
    int matches = 0;
    timer.restart();
    for (const auto& c : comics)
        matches += contains.evaluate(*c) ? 1 : 0;
    print("predicate_contains_cd_100k_ms", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");

    // Status runs through 0 to 4, so two comics in five pass the first test, 40,000 in all; every
    // title is set, so the second test is evaluated without removing any.
    const Predicate simple = Predicate::parse(u"CollectionStatus IN {1, 4} AND Title != nil");
    timer.restart();
    for (const auto& c : comics)
        matches += simple.evaluate(*c) ? 1 : 0;
    print("predicate_in_and_100k_ms", static_cast<double>(timer.nsecsElapsed()) / 1e6, "ms");

    // Keep the results alive so that nothing is optimised away.
    return (length + matches) == 0 ? 1 : 0;
}
