// The mobile-export elements of credits, character appearances, series, publication dates, pick-
// list values, persons and loans, compared with golden files.

#include "EntityStoreFixture.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBPublicationDate.h"
#include "model/entities/CBSeries.h"
#include "model/entities/RankedLists.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// The golden file's text, one record a line; with CV_WRITE_GOLDEN set the actual text is
// written instead (for reviewing a deliberate change).
std::string golden(const char* name, const QString& actual)
{
    const QString path = QStringLiteral(CV_TEST_DATA_DIR "/mobile/") + QString::fromLatin1(name);
    QFile file(path);
    // The variable counts as set even when its value is empty. In a writing run the actual text is
    // returned, so the caller's comparison passes whatever was produced. If the file cannot be
    // opened for writing, the code falls through to the ordinary read and compare.
    if (qEnvironmentVariableIsSet("CV_WRITE_GOLDEN") && file.open(QIODevice::WriteOnly)) {
        file.write(actual.toUtf8() + '\n');
        return actual.toStdString();
    }
    // This text matches no record, so a missing golden file fails the comparison instead of
    // passing unnoticed.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing golden file>";
    // Trimming drops the newline added on writing, but also whitespace at either end. The actual
    // text is not trimmed, so a record that starts or ends with whitespace would not match its own
    // golden file.
    return QString::fromUtf8(file.readAll()).trimmed().toStdString();
}

// Date parts by key, nil when not given: what an item answers.
class DateParts : public Reflectable
{
    CV_REFLECTABLE
public:
    QHash<QString, Value> parts;
    // The class info below declares no properties, so the parts are looked up here. A missing key
    // gives a default Value, while a key set to an empty string gives that string; the publication
    // date cases depend on the difference.
    Value valueForUndefinedKey(QStringView key) const override
    {
        return parts.value(key.toString());
    }
};

const ClassInfo& DateParts::staticClassInfo()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const auto info = ClassBuilder<DateParts>(u"DateParts"_s).build();
    return *info;
}

class MobileRecordTest : public ::testing::Test
{
protected:
    MobileRecordTest()
    {
        // Names such as "The Walking Dead" and "The <Comet>" start with this word, so the setting
        // has to be in place before a test creates them.
        fixture.environment.defaults.insert(u"kPreferencesTitleSort"_s, QStringList{u"the"_s});
        metadata.init();
        metadata.initFieldNameMetadata();
    }
    Context& main() { return fixture.main(); }
    CBItem* insert(const QString& entity)
    {
        return CBItem::newObjectWithEntityName(entity, main());
    }
    // Finds the object with this display name or creates it. The cast gives null if the entity's
    // class is not T, and the tests use the result unchecked.
    template <class T>
    T* named(const QString& entity, const QString& name)
    {
        return dynamic_cast<T*>(
            CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, name, main()));
    }

    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;
};

TEST_F(MobileRecordTest, CreditsAndCharacters)
{
    CBItem* comic = insert(u"Comic"_s);
    auto* writer = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
    // The ampersand here and the angle brackets in the character's name put characters that XML
    // must escape into the golden text.
    auto* jane = named<CBCreditPerson>(u"CreditPerson"_s, u"Jane & Smith"_s);
    // Creating a person by display name does not split the name; this call fills in the name
    // parts.
    jane->generateFieldsFromDisplayName();
    writer->setValueForKey(u"CreditPerson", jane);
    writer->setValueForKey(u"RoleID", 1);
    RankedLists::append(*comic, u"Creators", *writer);
    // This credit has a role but no person and belongs to no comic, which covers the record of a
    // credit with its links unset.
    auto* lonely = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
    lonely->setValueForKey(u"RoleID", 12);

    auto* appearance = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
    appearance->setValueForKey(u"CharacterPerson",
                               named<CBCharacterPerson>(u"CharacterPerson"_s, u"The <Comet>"_s));
    // The mode is read from the defaults when names are generated, so it must be set before the
    // next call.
    fixture.environment.defaults.insert(u"kPreferencesAutoGenerateCharacterName"_s, 3);
    appearance->Person()->generateFieldsFromDisplayName();

    const QString xml = writer->toXML(u"creator"_s, metadata) + QLatin1Char('\n') +
                        lonely->toXML(u""_s, metadata) + QLatin1Char('\n') +
                        appearance->toXML(u"character"_s) + QLatin1Char('\n') +
                        appearance->toXML(u""_s);
    EXPECT_EQ(xml.toStdString(), golden("credits-characters.xml", xml));
}

TEST_F(MobileRecordTest, SeriesCountsItsItemsNotTheReportedIssues)
{
    auto* series = named<CBSeries>(u"Series"_s, u"The Walking Dead"_s);
    series->setTavID(1234);
    // The reported number, 193, differs from the three comics linked below, so the golden text
    // shows which of the two the record counts.
    series->setValueForKey(u"NumIssues", 193);
    for (int i = 0; i < 3; ++i)
        insert(u"Comic"_s)->setValueForKey(u"Series", series);
    // No comics, no reported number and no TavID: the record of a series that has little more than
    // a name and an image.
    auto* unlinked = named<CBSeries>(u"Series"_s, u"Saga"_s);
    unlinked->setImage(u"/covers/saga.jpg"_s);
    const QString xml = series->toXML(u"series"_s) + QLatin1Char('\n') + unlinked->toXML({});
    EXPECT_EQ(xml.toStdString(), golden("series.xml", xml));
}

TEST_F(MobileRecordTest, PublicationDates)
{
    struct Case {
        QHash<QString, Value> parts;
    };
    // The outer braces make the Case, the next the hash, the inner ones its key and value pairs.
    // The first case lacks a day, the second is a full release date with month 13, which no
    // calendar has, and the last has markup in its day and no year.
    const Case cases[] = {
        {{{u"PublicationMonth"_s, u"3"_s}, {u"PublicationYear"_s, u"1985"_s}}},
        {{{u"ReleaseDay"_s, u"7"_s}, {u"ReleaseMonth"_s, u"13"_s}, {u"ReleaseYear"_s, u"2001"_s}}},
        // A publication part set but empty hides a complete release date.
        {{{u"PublicationYear"_s, u""_s},
          {u"ReleaseDay"_s, u"1"_s},
          {u"ReleaseMonth"_s, u"2"_s},
          {u"ReleaseYear"_s, u"2003"_s}}},
        {{{u"PublicationDay"_s, u"<1>"_s}, {u"PublicationMonth"_s, u"12"_s}}},
    };
    QStringList records;
    for (const Case& c : cases) {
        // A new object for each case keeps the parts of one case out of the next. It also outlives
        // the temporary date that is given its address.
        DateParts comic;
        comic.parts = c.parts;
        records << CBPublicationDate(&comic).toXML(u"publicationdate"_s);
    }
    DateParts comic;
    comic.parts.insert(u"PublicationYear"_s, u"1999"_s);
    records << CBPublicationDate(&comic).toXML({});
    // Checked apart from the golden file, where an empty record would show up as no more than a
    // blank line.
    EXPECT_TRUE(CBPublicationDate().toXML(u"publicationdate"_s).isEmpty()) << "without an item";
    EXPECT_EQ(records.join(QLatin1Char('\n')).toStdString(),
              golden("publication-dates.xml", records.join(QLatin1Char('\n'))));
}

TEST_F(MobileRecordTest, LoansWithTheirLoaners)
{
    auto* pat = named<CBLoaner>(u"Loaner"_s, u"Pat Doe"_s);
    pat->generateFieldsFromDisplayName();
    pat->setEmail(u"pat@example.org"_s);
    pat->setAddress(u"1 Main St"_s);
    auto* loan = dynamic_cast<CBLoan*>(insert(u"Loan"_s));
    loan->setValueForKey(u"Loaner", pat);
    loan->setValueForKey(u"Title", u"Saga #1"_s);
    // The note holds "]]>", the sequence that ends a CDATA section, as well as markup, so both
    // have to come through in the record.
    loan->setValueForKey(u"Note", u"Handle with care ]]> <ok>"_s);
    // Dates are counted from the fixture's clock, not the system's, so the golden text stays the
    // same from run to run. The loan is due one day before that clock.
    const QDateTime now = fixture.environment.clock;
    loan->setLoanDate(now.addDays(-10));
    loan->setDueDate(now.addDays(-1));
    // A loan without loaner, title or dates covers the record when nothing has been filled in.
    auto* bare = dynamic_cast<CBLoan*>(insert(u"Loan"_s));
    const QString xml = loan->toXML(u"loan"_s) + QLatin1Char('\n') + bare->toXML({});
    EXPECT_EQ(xml.toStdString(), golden("loans.xml", xml));
}

} // namespace
