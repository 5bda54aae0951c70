/*
 * Fills an open database with a repeatable comic collection and answers what the database holds
 * afterwards. A Generator first makes the user-defined fields and the shared objects (pick-list
 * values, series, persons), then the comics that point at them, then paperbacks built from
 * finished comics. Texts, numbers and choices come from an item's index by modulo arithmetic, so a
 * given size leads to the same choices on each run. Later steps index into lists that earlier
 * steps filled, so the order of calls matters. Counters grow while things are made; identities and
 * user values are read back after the last save.
 */
#include "RichCollection.h"

#include "document/CBDocument.h"
#include "document/DatabasePackage.h"
#include "document/PackageError.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/CoverNames.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

namespace cv::test
{

using namespace Qt::StringLiterals;
using model::CBItem;
using model::Object;
using model::Value;

namespace
{

// The pick lists whose values a comic points at, with the comic's key for each.
const std::pair<const char*, const char*> kComicPickLists[] = {
    {"Age", "Age"},           {"Color", "Color"},         {"Condition", "Condition"},
    {"Country", "Country"},   {"Crossover", "Crossover"}, {"Edition", "Edition"},
    {"Format", "Format"},     {"Imprint", "Imprint"},     {"Language", "Language"},
    {"Location", "Location"}, {"PrintedBy", "PrintedBy"}, {"SeriesGroup", "SeriesGroup"},
    {"Store", "Store"},       {"StoryArc", "StoryArc"},   {"Publisher", "Publisher"},
    {"Owner", "Owner"}};

// List picks wrap modulo this size, so comics i and i + 6 point at the same value in each pick
// list.
constexpr int kValuesPerList = 6;
// With 5000 comics, run saves after 2000 and 4000 and once more at the end; the default 300 gets
// by with the final save alone.
constexpr int kSaveEvery = 2000;

// Roles of credits, as the comic's role table numbers them.
constexpr qint64 kWriter = 1;
constexpr qint64 kPenciller = 3;
constexpr qint64 kInker = 4;
constexpr qint64 kCoverArtist = 12;

Value ref(Object* object)
{
    // Series, persons, stories, loans and comics all arrive here as Object pointers; the cast
    // names Reflectable as the type the Value is built from.
    return Value(static_cast<model::Reflectable*>(object));
}

// A small picture that differs with `seed`, so that files of different items differ in bytes.
QByteArray pictureBytes(int seed, const char* format)
{
    QImage image(24, 36, QImage::Format_RGB32);
    // The remainder keeps the hue within 0 to 359, as HSV colours need. Because 37 and 360 share
    // no factor, the background hue repeats only after 360 seeds; seed 10 gives 370 % 360 = 10.
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
    QPainter painter(&image);
    // The square's corner stays within 0 to 17 across and 0 to 29 down, so its 6 pixels fit the 24
    // by 36 picture. Seed 20 puts it at (2, 1), and a position comes back only after 540 seeds.
    painter.fillRect(seed % 18, (seed / 18) % 30, 6, 6,
                     QColor::fromHsv((seed * 11) % 360, 255, 90));
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Meant for a single run: the lists and counters start empty and are only added to. It keeps a
// reference to the document and its context, so both must outlive it, and it holds plain pointers
// to the model objects without ever deleting them.
class Generator
{
public:
    // Dereferences the document's context, so the caller must have made sure that one is open;
    // generateRichCollection does.
    Generator(document::CBDocument& document, RichCollectionSize size)
        : m_document(document)
        , m_context(*document.context())
        , m_images(document.package().imagesPath())
        , m_size(size)
    {
        // A temporary folder that could not be created shows up here, before anything has been
        // added to the database.
        if (!m_scratch.isValid())
            throw std::runtime_error("no scratch folder for story covers");
    }

    RichCollection run()
    {
        // Fields come first because setUserValues walks m_fields, and pick lists come before
        // series because makeSeries takes its frequencies from them.
        makeFields();
        makePickLists();
        makeSeries();
        makePersons();
        for (int i = 0; i < m_size.comics; ++i) {
            makeComic(i);
            if ((i + 1) % kSaveEvery == 0)
                save();
        }
        // Paperbacks need the finished comics in m_comics, so they follow the loop; the save after
        // them also covers the comics made since the last periodic save.
        makeTradePaperbacks();
        save();
        return readBack();
    }

private:
    // --- Files --------------------------------------------------------------------------------
    // Writes a picture into the image folder; its bare name, as pick lists store them.
    QString imageFile(const QString& name, int seed)
    {
        // Opening for writing truncates, so a name used twice would leave one file but raise the
        // counter twice. Callers keep names apart by stem and number.
        QFile file(QDir(m_images).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(pictureBytes(seed, "JPG")) < 0)
            throw std::runtime_error("cannot write an image file");
        ++m_made.imageFiles;
        return name;
    }

    // --- Definitions and values ---------------------------------------------------------------
    void makeFields()
    {
        const std::pair<const char*, int> fields[] = {
            {"Shelf", UserDefinedFieldType::Text},
            {"Box", UserDefinedFieldType::PickList},
            {"Copies Printed", UserDefinedFieldType::WholeNumber},
            {"Grade", UserDefinedFieldType::DecimalNumber},
            {"Signed", UserDefinedFieldType::Checkbox},
            {"Graded On", UserDefinedFieldType::Date},
            {"Variants", UserDefinedFieldType::CheckboxList}};
        for (const auto& [name, type] : fields) {
            // The definition is copied into m_fields, which lets setUserValues write values later
            // without looking the fields up again.
            const auto definition = model::UserDefinedFields::findOrCreate(
                m_context, QString::fromLatin1(name), type, u"1;9"_s);
            if (!definition)
                throw std::runtime_error("the database has no user-defined field registry");
            m_fields.push_back(*definition);
        }
    }

    // One value per field type for the item number `i`, as a user would type it.
    static QString userText(int type, int i)
    {
        // For i = 13 the texts are "Shelf 5", "Box B", "1013", "3.5", "1", "14-2-2003" and
        // "Gold;Foil". The cases must cover each type listed in makeFields, since an unknown type
        // yields an empty text.
        switch (type) {
        case UserDefinedFieldType::Text:
            return u"Shelf %1"_s.arg(i % 9 + 1);
        case UserDefinedFieldType::PickList:
            return u"Box %1"_s.arg(QChar(u'A' + i % 4));
        case UserDefinedFieldType::WholeNumber:
            return QString::number(1000 + i);
        case UserDefinedFieldType::DecimalNumber:
            return u"%1.5"_s.arg(i % 10);
        case UserDefinedFieldType::Checkbox:
            return i % 2 ? u"1"_s : u"0"_s;
        case UserDefinedFieldType::Date:
            // The day never passes 28, so the date exists in every month.
            return u"%1-%2-%3"_s.arg(i % 28 + 1).arg(i % 12 + 1).arg(1990 + i % 30);
        case UserDefinedFieldType::CheckboxList:
            return i % 3 ? u"Gold;Foil"_s : u"Sketch"_s;
        default:
            return {};
        }
    }

    void setUserValues(CBItem& item, int i)
    {
        // Values go in as text, one for each defined field, so an item that gets user values is
        // given all seven types at once.
        for (const UserDefinedFieldDefinition& field : m_fields)
            item.userDefinedValues().addUserDefinedValueFromString(userText(field.fieldType, i),
                                                                   field);
    }

    // --- Pick lists, series and persons ---------------------------------------------------------
    Object* value(const char* entity, int n)
    {
        // Numbers count from 0 in the code and from 1 in the name: value("Genre", 0) asks for
        // "Genre 1".
        return CBItem::objectWithEntityNameAndProperty(
            QString::fromLatin1(entity), u"DisplayName"_s,
            Value(u"%1 %2"_s.arg(QString::fromLatin1(entity)).arg(n + 1)), m_context);
    }

    // The first value of a list shows a picture and a template picture of its own.
    void giveImages(Object& item, const QString& stem, int seed)
    {
        // The template picture takes the next seed so that it differs from the image beside it.
        // Each call writes two files and so adds two to the image count.
        item.setValueForKey(u"Image", Value(imageFile(stem + u"_image.jpg"_s, seed)));
        item.setValueForKey(u"TemplateImage",
                            Value(imageFile(stem + u"_template.jpg"_s, seed + 1)));
    }

    void makePickLists()
    {
        // These four are not in the comic's table because they are attached differently: genres
        // and tags as to-many members, frequencies to series, loaners to loans.
        std::vector<const char*> entities{"Genre", "Tag", "Frequency", "Loaner"};
        for (const auto& [entity, key] : kComicPickLists)
            entities.push_back(entity);
        for (const char* entity : entities) {
            // The index operator creates the empty list on first use. The reference stays valid
            // through the iteration because nothing else is inserted into m_lists meanwhile.
            std::vector<Object*>& list = m_lists[QString::fromLatin1(entity)];
            for (int n = 0; n < kValuesPerList; ++n)
                list.push_back(value(entity, n));
            giveImages(*list.front(), u"list_%1"_s.arg(QString::fromLatin1(entity).toLower()),
                       int(m_lists.size()));
        }
        // This loops over a copy of the list, but the pointers in it lead to the same loaners, so
        // the address reaches the real objects.
        for (Object* loaner : m_lists.value(u"Loaner"_s))
            loaner->setValueForKey(u"Email", Value(u"reader@example.invalid"_s));
    }

    void makeSeries()
    {
        // One series for ten comics, but at least 4: 300 comics give 30 series, 20 comics give 4.
        // The minimum also keeps later modulo picks from dividing by zero and leaves a series
        // without pictures.
        const int count = std::max(4, m_size.comics / 10);
        const std::vector<Object*>& frequencies = m_lists[u"Frequency"_s];
        for (int n = 0; n < count; ++n) {
            Object* series = value("Series", n);
            // Frequencies are dealt out in turn, so the seventh series shares the first one's.
            series->setValueForKey(u"Frequency", ref(frequencies[size_t(n) % frequencies.size()]));
            if (n < 3) {
                giveImages(*series, u"series_%1"_s.arg(n + 1), 100 + n);
                series->setValueForKey(
                    u"Backdrop", Value(imageFile(u"series_%1_backdrop.jpg"_s.arg(n + 1), 110 + n)));
            }
            m_series.push_back(series);
        }
    }

    void makePersons()
    {
        // A quarter of the comic count, at least 12, so 300 comics share 75 persons. The lower
        // bound keeps the modulo in person() valid for small collections.
        const int credited = std::max(12, m_size.comics / 4);
        for (int n = 0; n < credited; ++n) {
            // Comic credits take a CBCreditPerson, so the cast is made once here and the typed
            // pointer is kept; another class stops the run.
            auto* person = dynamic_cast<model::CBCreditPerson*>(value("CreditPerson", n));
            if (!person)
                throw std::runtime_error("no credit person");
            if (n < 3)
                giveImages(*person, u"person_%1"_s.arg(n + 1), 200 + n);
            m_persons.push_back(person);
        }
        // A fifth of the comic count, at least 8: 300 comics give 60 characters. The list must not
        // be empty, because fillCredits takes remainders by its size.
        const int characters = std::max(8, m_size.comics / 5);
        for (int n = 0; n < characters; ++n) {
            Object* character = value("CharacterPerson", n);
            if (n < 2)
                giveImages(*character, u"character_%1"_s.arg(n + 1), 300 + n);
            m_characters.push_back(character);
        }
    }

    // --- Comics -------------------------------------------------------------------------------
    model::CBCreditPerson* person(size_t n) const { return m_persons[n % m_persons.size()]; }

    void fillAttributes(CBItem& comic, int i)
    {
        comic.setValueForKey(u"Title", Value(u"Issue Title %1"_s.arg(i + 1)));
        comic.setValueForKey(u"SubTitle", Value(u"Part %1"_s.arg(i % 7 + 1)));
        comic.setValueForKey(u"Plot", Value(u"The plot of issue %1, told at length."_s.arg(i + 1)));
        comic.setValueForKey(u"Notes", Value(u"Bought at fair %1"_s.arg(i % 5 + 1)));
        // The index is padded to five digits, so 42 gives 9780000000042; the text keeps 13 digits
        // while the index stays below 100000.
        comic.setValueForKey(u"ISBN", Value(u"97800000%1"_s.arg(i, 5, 10, QLatin1Char('0'))));
        // Works together with the series chosen in fillPickLists, so that no two generated comics
        // share both series and number. With 30 series, i = 65 becomes issue 3 of the series at
        // index 5.
        comic.setValueForKey(u"IssueNumber", Value(i / int(m_series.size()) + 1));
        if (i % 13 == 0)
            comic.setValueForKey(u"IssueExtension", Value(u"A"_s));
        // Each part of the four dates has its own key, such as PurchaseMonth, and is stored as
        // text. For i = 30 the year is 2000, the month 7 and the day 3; days stop at 28 to fit
        // every month.
        for (const char* part : {"Publication", "Release", "Purchase", "Read"}) {
            const QString stem = QString::fromLatin1(part);
            comic.setValueForKey(stem + u"Year"_s, Value(QString::number(1970 + i % 50)));
            comic.setValueForKey(stem + u"Month"_s, Value(QString::number(i % 12 + 1)));
            comic.setValueForKey(stem + u"Day"_s, Value(QString::number(i % 28 + 1)));
        }
        comic.setValueForKey(u"ReadIt", Value(i % 3 == 0));
        comic.setValueForKey(u"ReadTimes", Value(i % 4));
        comic.setValueForKey(u"Rare", Value(i % 50 == 0));
        comic.setValueForKey(u"CoverPrice", Value(1.99 + i % 5));
        comic.setValueForKey(u"PurchasePrice", Value(2.5 + i % 9));
        comic.setValueForKey(u"CurrentValue", Value(3.25 + i % 11));
        comic.setValueForKey(u"NumberOfPages", Value(24 + i % 40));
        comic.setValueForKey(u"CollectionStatus", Value(i % 4));
        comic.setValueForKey(u"Quantity", Value(1 + i % 2));
        comic.setValueForKey(u"MyRating", Value(i % 10));
        comic.setValueForKey(u"UserText1", Value(u"Box %1"_s.arg(i % 40)));
        comic.setValueForKey(u"UserText2", Value(u"Slot %1"_s.arg(i % 12)));
        if (i % 6 == 0)
            comic.setValueForKey(u"TAVID", Value(QString::number(100000 + i)));
    }

    void fillPickLists(model::CBComic& comic, int i)
    {
        comic.setValueForKey(u"Series", ref(m_series[size_t(i) % m_series.size()]));
        // The offset grows with each list, so one comic does not get the same number everywhere:
        // comic 0 takes Age 1, Color 2, Condition 3, and the seventh list, Format, wraps round to
        // 1.
        int offset = 0;
        for (const auto& [entity, key] : kComicPickLists) {
            const std::vector<Object*>& list = m_lists[QString::fromLatin1(entity)];
            comic.setValueForKey(QString::fromLatin1(key),
                                 ref(list[size_t(i + offset++) % list.size()]));
        }
        // Adds two neighbouring values, which are distinct because a list holds six; i = 5 takes
        // indexes 5 and 0. The key must name a property of the comic, since the lookup result is
        // dereferenced at once.
        const auto addMembers = [&comic, i](const char* key, const std::vector<Object*>& list) {
            const model::PropertyInfo& property = *comic.propertyNamed(QString::fromLatin1(key));
            comic.addToMany(property, list[size_t(i) % list.size()]);
            comic.addToMany(property, list[size_t(i + 1) % list.size()]);
        };
        addMembers("Genres", m_lists[u"Genre"_s]);
        addMembers("Tags", m_lists[u"Tag"_s]);
    }

    void fillCredits(model::CBComic& comic, int i)
    {
        // Every person is credited on several comics; every seventh comic credits its writer
        // twice, as writer and as cover artist.
        comic.updateCreditWithPerson(person(size_t(i)), kWriter);
        // The factors 7 and 13 pull the roles apart: with 75 persons, i = 10 credits index 10 as
        // writer, 71 as penciller and 132 % 75 = 57 as inker.
        comic.updateCreditWithPerson(person(size_t(i) * 7 + 1), kPenciller);
        comic.updateCreditWithPerson(person(size_t(i) * 13 + 2), kInker);
        if (i % 7 == 0)
            comic.updateCreditWithPerson(person(size_t(i)), kCoverArtist);
        comic.addCharacter(m_characters[size_t(i) % m_characters.size()]);
        comic.addCharacter(m_characters[(size_t(i) * 11 + 5) % m_characters.size()]);
    }

    void addCovers(model::CBComic& comic, int i)
    {
        const model::ModelEnvironment* environment = m_context.environment();
        if (!environment)
            throw std::runtime_error("the database has no image folder");
        // The target folder comes from the database's own environment settings, which is why a
        // context without an environment cannot go on.
        const model::ImageFolder folder =
            model::CoverFiles(model::coverFolderSettings(*environment)).targetFolder();
        // Counts a file only after the cover was written; a refused write ends the whole
        // generation.
        const auto store = [&](int tag, int seed) {
            if (!comic.saveCoverData(pictureBytes(seed, "JPG"), folder, tag))
                throw std::runtime_error("a cover could not be written");
            ++m_made.imageFiles;
        };
        store(model::CoverNames::FrontCover, i);
        if (i % 5 == 0)
            store(model::CoverNames::BackCover, i + 7);
    }

    void addStories(model::CBComic& comic, int i)
    {
        // k starts at 1 because it also serves as the story's rank and as part of its title, which
        // has to be unique within the comic for storyKey.
        for (int k = 1; k <= 2; ++k) {
            auto* story = dynamic_cast<model::CBComicStory*>(
                CBItem::newObjectWithEntityName(u"ComicStory"_s, m_context));
            if (!story)
                throw std::runtime_error("no story");
            story->setValueForKey(u"Title", Value(u"Story %1-%2"_s.arg(i + 1).arg(k)));
            story->setValueForKey(u"SubTitle", Value(u"Chapter %1"_s.arg(k)));
            story->setValueForKey(u"Plot", Value(u"What happens in story %1."_s.arg(k)));
            story->setValueForKey(u"NumberOfPages", Value(8 + k));
            story->setValueForKey(u"Series", ref(m_series[size_t(i + k) % m_series.size()]));
            story->setRank(k);
            comic.addToMany(*comic.propertyNamed(u"Stories"), story);
            // A story's credit is built by hand as a Creator object that points at both the person
            // and the story, whereas comics go through updateCreditWithPerson.
            CBItem* credit = CBItem::newObjectWithEntityName(u"Creator"_s, m_context);
            credit->setValueForKey(u"CreditPerson", ref(person(size_t(i + k))));
            credit->setValueForKey(u"RoleID", Value(kWriter));
            credit->setValueForKey(u"Rank", Value(1));
            credit->setValueForKey(u"Story", ref(story));
            // The picture is first written to the scratch folder, since loadCoverFromFile takes a
            // path. That folder goes away with the generator.
            const QString source = m_scratch.filePath(u"story_%1_%2.jpg"_s.arg(i).arg(k));
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || file.write(pictureBytes(i * 3 + k, "JPG")) < 0)
                throw std::runtime_error("cannot write a story cover");
            // Closing flushes the buffered picture to disk; without it the load below could find
            // an incomplete file.
            file.close();
            if (!story->loadCoverFromFile(source))
                throw std::runtime_error("a story cover could not be stored");
            ++m_made.imageFiles;
            // Shifted by k so that the two stories of a comic get different values, for example
            // "Shelf 3" and "Shelf 4" when i is 10 and k is 1 and 2.
            setUserValues(*story, i + k);
        }
    }

    void addLinks(model::CBComic& comic, int i)
    {
        if (i % 8 == 0) {
            const QString name = imageFile(u"link_%1.jpg"_s.arg(i + 1), 400 + i);
            CBItem* link = CBItem::newObjectWithEntityName(u"LocalLink"_s, m_context);
            // A local link stores the path including the image folder, unlike the bare names that
            // pick-list values keep.
            link->setValueForKey(u"URL", Value(QDir(m_images).filePath(name)));
            link->setValueForKey(u"Description", Value(u"Scan %1"_s.arg(i + 1)));
            link->setValueForKey(u"TypeID", Value(qint64(1)));
            link->setValueForKey(u"Rank", Value(qint64(1)));
            comic.addToMany(*comic.propertyNamed(u"LocalLinks"), link);
            ++m_made.localLinks;
        }
        // Independent of the local-link rule above, so comics 0, 72 and 144 get both kinds. Online
        // links have no file and are not counted.
        if (i % 9 == 0) {
            CBItem* link = CBItem::newObjectWithEntityName(u"OnlineLink"_s, m_context);
            link->setValueForKey(u"URL", Value(u"https://example.invalid/issue/%1"_s.arg(i + 1)));
            link->setValueForKey(u"Description", Value(u"Publisher page"_s));
            link->setValueForKey(u"TypeID", Value(qint64(4)));
            link->setValueForKey(u"Rank", Value(qint64(1)));
            comic.addToMany(*comic.propertyNamed(u"OnlineLinks"), link);
        }
    }

    void addLoan(model::CBComic& comic, int i)
    {
        if (i % 12 != 0)
            return;
        auto* loan = dynamic_cast<model::CBLoan*>(m_context.insertNewObject(u"Loan"));
        if (!loan)
            throw std::runtime_error("no loan");
        // An ID is assigned only when the new loan still has none, so one it already carries is
        // kept.
        if (loan->uniqueID() == 0)
            loan->autoSetUniqueID();
        // Past the guard i is a multiple of 12, so the month is always 1: each loan starts on the
        // first of January at noon and falls due on the 15th.
        const QDateTime lent(QDate(2025, 1 + i % 12, 1), QTime(12, 0));
        loan->setLoanDate(lent);
        loan->setDueDate(lent.addDays(14));
        // The title is copied as it reads now, so the comic's attributes must be filled before its
        // loan is made.
        loan->setValueForKey(u"Title", Value(comic.outlineTitle()));
        const std::vector<Object*>& loaners = m_lists[u"Loaner"_s];
        loan->setValueForKey(u"Loaner", ref(loaners[size_t(i) % loaners.size()]));
        // The loan always points at its comic, but the comic points back through LastLoan only
        // while the loan is open: comics 12 and 36 do, while 0 and 24 have a return date instead.
        loan->setValueForKey(u"CollectibleHistory", ref(&comic));
        // Every other loan has come back.
        if (i % 24 == 0)
            loan->setReturnDate(lent.addDays(10));
        else
            comic.setValueForKey(u"LastLoan", ref(loan));
        ++m_made.loans;
    }

    void makeComic(int i)
    {
        auto* comic =
            dynamic_cast<model::CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, m_context));
        if (!comic)
            throw std::runtime_error("no comic");
        // Attributes come before the loan, which copies the comic's title. The remaining parts
        // rely on the lists made before the first comic.
        fillAttributes(*comic, i);
        fillPickLists(*comic, i);
        fillCredits(*comic, i);
        addCovers(*comic, i);
        if (i % 10 == 0)
            addStories(*comic, i);
        addLinks(*comic, i);
        addLoan(*comic, i);
        // Only even comics carry user values, which leaves items without any for the read-back to
        // pass over.
        if (i % 2 == 0)
            setUserValues(*comic, i);
        comic->autoSetIncrementedIndex();
        m_comics.push_back(comic);
    }

    // A paperback collecting two issues, for every twentieth pair, the way the merge command
    // makes one (the issues stay here).
    void makeTradePaperbacks()
    {
        // Takes the comics at indexes 1 and 2, 41 and 42, and so on; 300 comics give 8 paperbacks.
        // The bound on i + 1 keeps the second issue in range, so fewer than three comics give
        // none.
        for (size_t i = 1; i + 1 < m_comics.size(); i += 40) {
            if (!model::CBComic::createTPB({m_comics[i], m_comics[i + 1]}, m_context))
                throw std::runtime_error("no paperback");
            ++m_made.tradePaperbacks;
        }
    }

    void save()
    {
        // The document reports failure by its return value and fills this in; both texts go into
        // the exception so that a failing test shows the cause.
        document::PackageError error;
        if (!m_document.save(&error))
            throw std::runtime_error(
                ("saving the collection failed: " + error.message + u' ' + error.detail)
                    .toStdString());
    }

    // --- What came out ------------------------------------------------------------------------
    RichCollection readBack()
    {
        // Starts from the counters gathered along the way; the identity sets and user values are
        // still empty and are filled below.
        RichCollection made = m_made;
        const auto valuesOf = [](CBItem& item) {
            QHash<QString, QString> values;
            // Missing and empty values are left out, so the record holds only fields that have a
            // text to compare.
            for (const auto& value : item.userDefinedValues().getUserDefinedValues())
                if (value && !value->strValue().isEmpty())
                    values.insert(value->fieldMetaKey(), value->stringValue());
            return values;
        };
        // Asks the context for its comics instead of walking m_comics, so the record reflects what
        // the store answers and not what the generator remembers making.
        for (Object* object : m_context.fetch({u"Comic"_s}).objects) {
            auto* comic = dynamic_cast<model::CBComic*>(object);
            if (!comic)
                continue;
            const QString hash = comic->NimboraHash();
            made.comics.insert(hash);
            // An item without values gets no entry at all, so a missing key means that nothing is
            // expected for it.
            if (auto values = valuesOf(*comic); !values.isEmpty())
                made.userValues.insert(hash, values);
            for (model::CBComicStory* story : comic->rankedStories()) {
                const QString key = storyKey(hash, story->valueForKey(u"Title").toString());
                made.stories.insert(key);
                if (auto values = valuesOf(*story); !values.isEmpty())
                    made.userValues.insert(key, values);
            }
        }
        return made;
    }

    document::CBDocument& m_document;
    model::Context& m_context;
    QString m_images;
    RichCollectionSize m_size;
    QTemporaryDir m_scratch;
    // Only the counters are raised during generation; readBack completes a copy.
    RichCollection m_made;
    std::vector<UserDefinedFieldDefinition> m_fields;
    // Keyed by entity name. A misspelt name would create an empty list through the index operator,
    // and the modulo by its size would then divide by zero.
    QHash<QString, std::vector<Object*>> m_lists;
    std::vector<Object*> m_series;
    std::vector<model::CBCreditPerson*> m_persons;
    std::vector<Object*> m_characters;
    // In order of making, so a comic's position equals the index i its contents were derived from.
    std::vector<model::CBComic*> m_comics;
};

} // namespace

QString storyKey(const QString& comicHash, const QString& storyTitle)
{
    // The slash also keeps story keys apart from the plain comic identities that share the
    // userValues map; a comic "abc" with "Story 11-2" gives "abc/Story 11-2".
    return comicHash + u'/' + storyTitle;
}

RichCollection generateRichCollection(document::CBDocument& document, RichCollectionSize size)
{
    // Checked before the Generator exists, because its constructor already dereferences the
    // context.
    if (!document.context())
        throw std::runtime_error("no open database");
    return Generator(document, size).run();
}

} // namespace cv::test
