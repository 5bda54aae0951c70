/*
 * Checks the rules by which one preference key is read from and written to two stores, the user
 * defaults and a document's preferences. Each table row gives the starting values, one operation
 * and the expected outcome; a single parameterized test seeds both stores, runs the operation
 * through PreferenceStores, then compares both readers and looks into each store directly. A
 * separate test covers a document whose preferences were never read or created.
 */
#include "DocumentTestSupport.h"

#include "document/DocumentPreferences.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

const QString kKey = u"kPreferencesSomething"_s;

enum class Op { None, SetPreference, SetApplicationPreference, RemovePreference };

// The starting values of the key in each store, one operation, and what both readers and both
// stores hold afterwards. An invalid QVariant is nil / absent.
struct Rule {
    const char* name;
    QVariant registered;
    QVariant user;
    QVariant document;
    Op op;
    // Used by the two setters only; the other operations ignore it. Nil here asks a setter for
    // removal.
    QVariant argument;
    QVariant preference;            // preferenceForKey afterwards
    QVariant applicationPreference; // applicationPreferenceForKey afterwards
    // Leaves registered defaults out: with only R registered, applicationPreferenceForKey gives R
    // while this stays nil.
    QVariant userAfter;             // the user's own value afterwards
    QVariant documentAfter;
};

const QVariant nil;

// Rows are positional, in the field order of Rule. For example, with U in the user defaults and D
// in the document, setApplicationPreference(N) leaves preferenceForKey at D, because the document
// is read first, while applicationPreferenceForKey and the user's own value become N.
const Rule kRules[] = {
    // Reading order.
    {"document wins for preferenceForKey", nil, u"U"_s, u"D"_s, Op::None, nil, u"D"_s, u"U"_s,
     u"U"_s, u"D"_s},
    {"registered default counts as the user defaults' value", u"R"_s, nil, u"D"_s, Op::None, nil,
     u"D"_s, u"R"_s, nil, u"D"_s},
    {"document only", nil, nil, u"D"_s, Op::None, nil, u"D"_s, u"D"_s, nil, u"D"_s},
    {"user only", nil, u"U"_s, nil, Op::None, nil, u"U"_s, u"U"_s, u"U"_s, nil},
    {"registered only", u"R"_s, nil, nil, Op::None, nil, u"R"_s, u"R"_s, nil, nil},
    {"neither", nil, nil, nil, Op::None, nil, nil, nil, nil, nil},
    // Writes go to one store only.
    {"setPreference writes the document only", nil, u"U"_s, u"D"_s, Op::SetPreference, u"N"_s,
     u"N"_s, u"U"_s, u"U"_s, u"N"_s},
    {"setApplicationPreference writes the user defaults only, a stale document value stays", nil,
     u"U"_s, u"D"_s, Op::SetApplicationPreference, u"N"_s, u"D"_s, u"N"_s, u"N"_s, u"D"_s},
    // Nil through either setter removes from both stores.
    {"setPreference nil removes from both", nil, u"U"_s, u"D"_s, Op::SetPreference, nil, nil, nil,
     nil, nil},
    {"setApplicationPreference nil removes from both", nil, u"U"_s, u"D"_s,
     Op::SetApplicationPreference, nil, nil, nil, nil, nil},
    {"removal through setPreference leaves the registered default answering", u"R"_s, u"U"_s,
     u"D"_s, Op::SetPreference, nil, u"R"_s, u"R"_s, nil, nil},
    {"removal through setApplicationPreference leaves the registered default answering", u"R"_s,
     u"U"_s, u"D"_s, Op::SetApplicationPreference, nil, u"R"_s, u"R"_s, nil, nil},
    // removePreferenceForKey touches the document only.
    {"removePreferenceForKey keeps the user default", nil, u"U"_s, u"D"_s, Op::RemovePreference,
     nil, u"U"_s, u"U"_s, u"U"_s, nil},
    {"removePreferenceForKey with only a registered default", u"R"_s, nil, u"D"_s,
     Op::RemovePreference, nil, u"R"_s, u"R"_s, nil, nil},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Rule.
// Failures then show the row's name instead of raw bytes.
void PrintTo(const Rule& rule, std::ostream* os)
{
    *os << rule.name;
}

class PreferenceRules : public testing::TestWithParam<Rule>
{
};

TEST_P(PreferenceRules, HoldForBothStores)
{
    const Rule& rule = GetParam();
    const QString package = test::freshFolder(u"rules"_s);
    UserDefaults defaults(package + u"/UserDefaults.plist"_s,
                          rule.registered.isValid() ? QVariantMap{{kKey, rule.registered}}
                                                    : QVariantMap{});
    // A nil start skips the setter, so the key is really absent rather than set to an invalid
    // value.
    if (rule.user.isValid())
        defaults.setValue(kKey, rule.user);
    DocumentPreferences document;
    // Gives the document its dictionary. It has to come before setValue, since without a
    // dictionary writes are lost, as the last test shows.
    document.readOrCreate(package, {}, u"1.0"_s);
    if (rule.document.isValid())
        document.setValue(kKey, rule.document);

    PreferenceStores stores(defaults, document);
    switch (rule.op) {
    case Op::None:
        break;
    case Op::SetPreference:
        stores.setPreference(rule.argument, kKey);
        break;
    case Op::SetApplicationPreference:
        stores.setApplicationPreference(rule.argument, kKey);
        break;
    case Op::RemovePreference:
        stores.removePreferenceForKey(kKey);
        break;
    }

    EXPECT_EQ(stores.preferenceForKey(kKey), rule.preference);
    EXPECT_EQ(stores.applicationPreferenceForKey(kKey), rule.applicationPreference);
    // The stores are asked directly from here on, because a reader's answer alone doesn't tell
    // which store it came from.
    EXPECT_EQ(defaults.userValue(kKey), rule.userAfter);
    EXPECT_EQ(document.value(kKey), rule.documentAfter);
    // The user defaults persist their change at once; the document's file waits for its save.
    EXPECT_EQ(UserDefaults(defaults.filePath()).userValue(kKey), rule.userAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, PreferenceRules, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& info) {
                             // GoogleTest allows no spaces in parameter names, so the row's index
                             // stands in: Rule3 is the fourth row, "user only".
                             return "Rule" + std::to_string(info.index);
                         });

TEST(PreferenceStores, WithoutDocumentDictionaryReadsFallThroughAndWritesAreLost)
{
    UserDefaults defaults(QString(), {{kKey, u"R"_s}});
    DocumentPreferences document;
    PreferenceStores stores(defaults, document);

    stores.setPreference(u"D"_s, kKey);
    EXPECT_FALSE(document.hasDictionary());
    // Had D reached the document, it would win over the registered R.
    EXPECT_EQ(stores.preferenceForKey(kKey), QVariant(u"R"_s));
    EXPECT_FALSE(document.savePreferencesToFile());
}

} // namespace
