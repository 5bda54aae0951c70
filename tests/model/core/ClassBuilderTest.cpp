// What the class builder refuses when a class is first described, and what it resolves then:
// typed setters by member, derived keys' dependencies, dates and enumerations as attributes.

#include "model/core/ClassBuilder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace cv::model;

namespace
{

// The values are neither zero-based nor consecutive, so a key that stored the position instead of
// the enumerator's value would fail.
enum class Shade : qint8 { Light = 1, Dark = 7 };

// Test class with one member for each case the builder handles: text, date, optional date,
// enumeration, and one that is left undeclared. The data is public so that tests can compare a
// member with what its key returns.
class Probe : public Object
{
    // Declares staticClassInfo, which is defined below, after the builder chain that names the
    // members.
    CV_REFLECTABLE
public:
    // Finds the attribute by its member pointer, so it works only for members passed to attr();
    // setScratch uses the same path and throws.
    void setTitle(const QString& t) { assign(&Probe::m_title, t); }
    // Here the attribute is looked up by name instead; the name has to be that of an attribute,
    // not of a derived key.
    void setByName(QStringView name, const QString& t) { assign(m_title, t, name); }
    void setScratch(const QString& t) { assign(&Probe::m_scratch, t); }
    // What label and headline read must match the dependency lists in probeBuilder; a key missing
    // there would leave dependentKeys incomplete.
    QString label() const { return m_title + m_day.toString(Qt::ISODate); }
    QString headline() const { return label() + QString::number(int(m_shade)); }
    int twice(int x) const { return 2 * x; }
    int seven() const { return 7; }

    QString m_title;
    QDate m_day;
    std::optional<QDate> m_returned;
    Shade m_shade = Shade::Light;
    QString m_scratch; // no attribute declares it

    int changes = 0;

protected:
    // Counts reported changes, which lets a test see that assigning an equal value reports
    // nothing.
    void didChange(const PropertyInfo&, const Value&) override { ++changes; }
};

// Adds a derived key that follows an inherited derived key, so dependencies have to be resolved
// across the class boundary.
class ProbeChild : public Probe
{
    CV_REFLECTABLE
public:
    QString banner() const { return headline().toUpper(); }
};

// Returns the builder before build(), so a test can append one faulty declaration to an otherwise
// sound class. Each call makes a fresh builder, and the cases cannot affect each other. The label
// key lists the alias Name rather than Title, which makes the build resolve aliases in
// dependencies too.
ClassBuilder<Probe> probeBuilder()
{
    ClassBuilder<Probe> b(QStringLiteral("Probe"), QStringLiteral("Probe"));
    b.attr(QStringLiteral("Title"), &Probe::m_title)
        .attr(QStringLiteral("Day"), &Probe::m_day)
        .attr(QStringLiteral("Returned"), &Probe::m_returned)
        .attr(QStringLiteral("Shade"), &Probe::m_shade)
        .alias(QStringLiteral("Name"), QStringLiteral("Title"))
        .derived(QStringLiteral("label"), &Probe::label,
                 QStringList{QStringLiteral("Name"), QStringLiteral("Day")})
        .derived(QStringLiteral("headline"), &Probe::headline,
                 QStringList{QStringLiteral("label"), QStringLiteral("Shade")})
        .op(QStringLiteral("twice:"), &Probe::twice);
    return b;
}

const ClassInfo& Probe::staticClassInfo()
{
    // Built on the first call and kept, so later calls return the same object and its address can
    // identify the class.
    static const auto info = probeBuilder().build();
    return *info;
}

const ClassInfo& ProbeChild::staticClassInfo()
{
    // Fetching the parent's info as an argument builds Probe first if nothing has asked for it
    // yet.
    static const auto info =
        ClassBuilder<ProbeChild>(QStringLiteral("ProbeChild"), QStringLiteral("ProbeChild"),
                                 &Probe::staticClassInfo())
            .derived(QStringLiteral("banner"), &ProbeChild::banner, {QStringLiteral("headline")})
            .build();
    return *info;
}

// Sorts the names so that the order in which dependentKeys returns them does not matter. Expected
// lists must therefore be written in sorted order.
QStringList names(std::span<const PropertyInfo* const> properties)
{
    QStringList list;
    for (const PropertyInfo* p : properties)
        list.append(p->name);
    list.sort();
    return list;
}

} // namespace

// A misspelling in a description fails when the class is described, naming class and key.
TEST(ClassBuilder, UnresolvableNamesAndWrongAritiesFailTheBuild)
{
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* named; // the key or selector the message names
    };
    // The number of colons in a selector is the number of arguments: "seven:" promises one but
    // seven() takes none, and "twice:and:" promises two for a function with one.
    const Case cases[] = {
        {"selector with an argument, function without",
         [] { probeBuilder().op(QStringLiteral("seven:"), &Probe::seven).build(); }, "seven:"},
        {"selector without arguments, function with one",
         [] { probeBuilder().op(QStringLiteral("twiceOf"), &Probe::twice).build(); }, "twiceOf"},
        {"two arguments, function with one",
         [] { probeBuilder().op(QStringLiteral("twice:and:"), &Probe::twice).build(); },
         "twice:and:"},
        {"alias of nothing",
         [] { probeBuilder().alias(QStringLiteral("Label"), QStringLiteral("Titel")).build(); },
         "Titel"},
        {"derived key on an unknown key",
         [] {
             // Function and first key are valid here, so the misspelt second key is the sole cause
             // of failure, and the message must name it.
             probeBuilder()
                 .derived(QStringLiteral("short"), &Probe::label,
                          QStringList{QStringLiteral("Title"), QStringLiteral("Dya")})
                 .build();
         },
         "Dya"},
    };
    for (const Case& c : cases) {
        // The whole chain runs inside the lambda, so it makes no difference whether the declaring
        // call or build() throws. An exception of another type is not caught here and fails the
        // test.
        try {
            c.build();
            ADD_FAILURE() << c.what << ": built";
        } catch (const std::logic_error& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(u"Probe")) << c.what << ": " << e.what();
            EXPECT_TRUE(message.contains(QLatin1String(c.named))) << c.what << ": " << e.what();
        }
    }
    // The sound declarations build, and the operation runs.
    Probe probe;
    EXPECT_EQ(probe.perform(u"twice:", {Value(21)}), Value(42));
}

TEST(ClassBuilder, TypedSettersReachTheirAttributeByMember)
{
    Probe probe;
    probe.setTitle(QStringLiteral("Harbor"));
    EXPECT_EQ(probe.valueForKey(u"Title"), Value(QStringLiteral("Harbor")));
    EXPECT_EQ(probe.changes, 1);
    probe.setTitle(QStringLiteral("Harbor"));
    EXPECT_EQ(probe.changes, 1); // no change, no report

    // A member no attribute declares, or a misspelt name, is a programming error reported as
    // such rather than a crash.
    EXPECT_THROW(probe.setScratch(QStringLiteral("x")), std::logic_error);
    EXPECT_THROW(probe.setByName(u"Titel", QStringLiteral("x")), std::logic_error);
    // label exists, but as a derived key it has no member to assign.
    EXPECT_THROW(probe.setByName(u"label", QStringLiteral("x")), std::logic_error);
    probe.setByName(u"Title", QStringLiteral("Noir"));
    EXPECT_EQ(probe.m_title, u"Noir");
}

// Dependencies are followed to the end: Title changes label through the alias Name, and headline
// lists label, so both are returned. Shade is listed by headline alone. Asked on ProbeChild, the
// same keys also give banner, which follows headline. A key nothing follows, or an unknown one,
// gives an empty list.
TEST(ClassBuilder, DerivedKeysKnowTheKeysTheyFollow)
{
    const ClassInfo& probe = Probe::staticClassInfo();
    const ClassInfo& child = ProbeChild::staticClassInfo();
    struct Case {
        const ClassInfo* info;
        const char16_t* changed;
        QStringList dependents;
    };
    const Case cases[] = {
        {&probe, u"Title", {QStringLiteral("headline"), QStringLiteral("label")}},
        {&probe, u"Name", {QStringLiteral("headline"), QStringLiteral("label")}}, // an alias
        {&probe, u"Day", {QStringLiteral("headline"), QStringLiteral("label")}},
        {&probe, u"Shade", {QStringLiteral("headline")}},
        {&probe, u"label", {QStringLiteral("headline")}},
        {&probe, u"Returned", {}},
        {&probe, u"NoSuchKey", {}},
        {&child,
         u"Title",
         {QStringLiteral("banner"), QStringLiteral("headline"), QStringLiteral("label")}},
        {&child, u"Shade", {QStringLiteral("banner"), QStringLiteral("headline")}},
        {&child, u"headline", {QStringLiteral("banner")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(c.info->dependentKeys(QString::fromUtf16(c.changed))), c.dependents)
            << c.info->className().toStdString() << " "
            << QString::fromUtf16(c.changed).toStdString();
    }
}

TEST(ClassBuilder, DatesAndEnumerationsAreAttributes)
{
    const ClassInfo& info = Probe::staticClassInfo();
    EXPECT_EQ(info.property(u"Day")->storage, StorageType::Date);
    // An optional date is stored like a plain one; being optional changes only how absence is
    // held.
    EXPECT_EQ(info.property(u"Returned")->storage, StorageType::Date);
    EXPECT_EQ(info.property(u"Shade")->storage, StorageType::Integer);

    Probe probe;
    // Midnight UTC is the form in which a date key reads back.
    const QDateTime midnight(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc());
    struct Case {
        const char16_t* key;
        Value written;
        Value read; // what the key reads back
    };
    // The cases run in order on one object: each null is written over a date set before it, which
    // proves clearing, and the last one leaves Shade at 1. The 23:30 case would slip to the next
    // year if the day were taken in a zone ahead of UTC.
    const Case cases[] = {
        {u"Day", Value(midnight), Value(midnight)},
        // A date-time gives its own calendar day.
        {u"Day", Value(QDateTime(QDate(2023, 12, 31), QTime(23, 30), QTimeZone::utc())),
         Value(QDateTime(QDate(2023, 12, 31), QTime(0, 0), QTimeZone::utc()))},
        {u"Day", Value(), Value()},
        {u"Returned", Value(midnight), Value(midnight)},
        {u"Returned", Value(), Value()},
        {u"Shade", Value(7), Value(7)},
        {u"Shade", Value(QStringLiteral("1")), Value(1)},
    };
    for (const Case& c : cases) {
        probe.setValueForKey(QString::fromUtf16(c.key), c.written);
        const Value read = probe.valueForKey(QString::fromUtf16(c.key));
        // Compared separately, so a value of the wrong type fails even if it should compare equal.
        EXPECT_EQ(read.type(), c.read.type()) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(read, c.read) << QString::fromUtf16(c.key).toStdString();
    }
    // Holds because the last case above wrote the text "1".
    EXPECT_EQ(probe.m_shade, Shade::Light);
    probe.setValueForKey(u"Shade", Value(7));
    EXPECT_EQ(probe.m_shade, Shade::Dark);
}
