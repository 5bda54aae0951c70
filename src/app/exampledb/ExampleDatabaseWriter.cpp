/*
 * Builds a small database of invented comics from tables held in the code, either as a package
 * folder or as a zip archive of one. Each table row becomes a comic object with its linked series,
 * people and pick-list values, and a cover painted here is saved as a JPEG in the package's image
 * folder. The objects live in one context and are saved together at the end, after all the covers
 * have been written. The archive is made by writing the package to a temporary folder first and
 * zipping that. Failures come back as false, with a message for callers that passed somewhere to
 * put it.
 */
#include "app/exampledb/ExampleDatabaseWriter.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/PackageError.h"
#include "foundation/ZipArchive.h"
#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CoverNames.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <vector>

namespace cv::exampledb
{

namespace
{

using model::CBItem;
using model::Value;

// Roles of the creator credits, as the registry numbers them.
constexpr int kWriterRole = 1;
constexpr int kArtistRole = 2;

// What the issues of one series have in common; the issues refer to it by its position in kSeries.
struct SampleSeries {
    const char* name;
    const char* publisher;
    const char* frequency;
    int hue; // of the covers, 0 to 359
};

// One issue. The rows are filled by position, so a field added or moved here must be added or
// moved in every row of sampleComics() as well.
struct SampleComic {
    int series; // index into kSeries
    int issue;
    int year;
    int month;
    const char* title;
    std::vector<const char*> genres;
    const char* format;
    const char* condition;
    const char* writer;
    const char* artist;
    std::vector<const char*> characters;
    const char* plot;
};

// The order matters: SampleComic::series indexes this array without a check, so a new series
// belongs at the end, and removing one shifts the indexes after it.
const SampleSeries kSeries[] = {
    {"The Clockwork Heron", "Northwind Comics", "Monthly", 200},
    {"Starlight Cartographers", "Tin Robot Press", "Bi-Weekly", 265},
    {"Marrow Street", "Copperleaf Studio", "Monthly", 10},
    {"Captain Ferrule", "Northwind Comics", "Quarterly", 45},
};

// Rows follow the field order of SampleComic: {0, 1, 2019, 3, "Wound Up", ...} is issue 1 of "The
// Clockwork Heron", dated March 2019. Names are the keys by which people and values are shared, so
// the same person must be spelled the same way in each row, as "Ada Penhallow" is, who writes one
// series and draws another.
std::vector<SampleComic> sampleComics()
{
    // clang-format off
    return {
        {0, 1, 2019, 3, "Wound Up", {"Fantasy", "Adventure"}, "Comic", "Near Mint",
         "Ada Penhallow", "Tomas Vireo", {"The Heron", "Wren Aldous"},
         "A clockmaker's apprentice finds a brass bird that will not stop ticking."},
        {0, 2, 2019, 4, "Escapement", {"Fantasy", "Adventure"}, "Comic", "Very Fine",
         "Ada Penhallow", "Tomas Vireo", {"The Heron", "Wren Aldous"},
         "The bird leads Wren over the rooftops to a tower nobody remembers building."},
        {0, 3, 2019, 5, "The Balance Wheel", {"Fantasy"}, "Comic", "Fine",
         "Ada Penhallow", "June Halloway", {"The Heron", "Wren Aldous", "Master Gilt"},
         "Master Gilt wants the bird back, and he is willing to stop every clock in town."},
        {0, 4, 2019, 6, "Midnight Chime", {"Fantasy", "Adventure"}, "Comic", "Near Mint",
         "Ada Penhallow", "June Halloway", {"The Heron", "Wren Aldous", "Master Gilt"},
         "When all the clocks strike at once, the tower opens."},
        {1, 1, 2021, 9, "Blank Charts", {"Science Fiction", "Adventure"}, "Comic", "Mint",
         "Rafe Quill", "Noor Castellan", {"Navigator Io", "Captain Brisa Lune"},
         "A survey ship maps a nebula that keeps redrawing itself."},
        {1, 2, 2021, 9, "Dead Reckoning", {"Science Fiction"}, "Comic", "Near Mint",
         "Rafe Quill", "Noor Castellan", {"Navigator Io", "Captain Brisa Lune"},
         "With the stars shifting, Io navigates by the crew's memories instead."},
        {1, 3, 2021, 10, "Terra Incognita", {"Science Fiction", "Adventure"}, "Comic", "Very Fine",
         "Rafe Quill", "Noor Castellan", {"Navigator Io"},
         "The chart at the centre of the nebula has the ship already drawn on it."},
        {2, 1, 2022, 1, "Rain on Marrow Street", {"Crime", "Thriller"}, "Comic", "Fine",
         "June Halloway", "Oskar Brandt", {"Detective Sela Marr"},
         "A pawnbroker vanishes, leaving behind a ledger written in three hands."},
        {2, 2, 2022, 2, "Three Hands", {"Crime", "Thriller"}, "Comic", "Very Good",
         "June Halloway", "Oskar Brandt", {"Detective Sela Marr", "Ferris Gale"},
         "Sela follows the ledger to a card room that closes before it opens."},
        {2, 3, 2022, 3, "Closing Time", {"Crime"}, "Trade Paperback", "Near Mint",
         "June Halloway", "Oskar Brandt", {"Detective Sela Marr", "Ferris Gale"},
         "The first three cases of Marrow Street's most patient detective, collected."},
        {3, 1, 2020, 7, "Anchors Aweigh-ish", {"Comedy", "Adventure"}, "Comic", "Good",
         "Tomas Vireo", "Ada Penhallow", {"Captain Ferrule", "Mate Pollux"},
         "The Tin Navy's only captain sets sail in a bathtub with great ambitions."},
        {3, 2, 2020, 10, "All Hands on Deck Chair", {"Comedy"}, "Magazine", "Very Fine",
         "Tomas Vireo", "Ada Penhallow", {"Captain Ferrule", "Mate Pollux"},
         "A mutiny is declared and then cancelled for lunch."},
    };
    // clang-format on
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The pick-list value or person of that name, found or made.
CBItem* named(model::ObjectContext& context, const char* entity, const char* name)
{
    // The match is on DisplayName within the one entity, so the same name under CreditPerson and
    // CharacterPerson gives two separate objects.
    return CBItem::objectWithEntityNameAndProperty(text(entity), QStringLiteral("DisplayName"),
                                                   Value(text(name)), context);
}

// Whether the entity's class has the key; the example fills only what the model keeps.
bool hasKey(const char* entity, const char* key)
{
    // An entity the schema does not know gives a null class and so counts as not having the key.
    const model::ClassInfo* info =
        document::documentSchemaMapping().classes().find(QString::fromLatin1(entity));
    return info && info->property(QString::fromLatin1(key));
}

// Adds to a to-many relation by key; an owner whose class lacks the key is left unchanged, without
// an error.
void addMember(model::Object& owner, const char* key, model::Object* member)
{
    if (const model::PropertyInfo* property = owner.propertyNamed(QString::fromLatin1(key)))
        owner.addToMany(*property, member);
}

void addCredit(model::ObjectContext& context, model::Object& comic, const char* person, int role,
               int rank)
{
    // Checked before anything is created, so that a schema without credited people gets no credit
    // objects lacking a person.
    if (!hasKey("Creator", "CreditPerson"))
        return;
    CBItem* credit = CBItem::newObjectWithEntityName(QStringLiteral("Creator"), context);
    credit->setValueForKey(u"CreditPerson", Value(named(context, "CreditPerson", person)));
    credit->setValueForKey(u"RoleID", Value(role));
    credit->setValueForKey(u"Rank", Value(rank));
    // The credit is tied to its comic from this side; the comic itself is not touched here.
    credit->setValueForKey(u"Comic", Value(&comic));
}

// Works as addCredit does, through an object between comic and person that carries the rank, but
// without a role.
void addCharacter(model::ObjectContext& context, model::Object& comic, const char* person, int rank)
{
    if (!hasKey("Character", "CharacterPerson"))
        return;
    CBItem* appearance = CBItem::newObjectWithEntityName(QStringLiteral("Character"), context);
    appearance->setValueForKey(u"CharacterPerson",
                               Value(named(context, "CharacterPerson", person)));
    appearance->setValueForKey(u"Rank", Value(rank));
    appearance->setValueForKey(u"Comic", Value(&comic));
}

// A cover in the series' colour: a gradient, a few rings, the series name, the issue's title and
// number, and the publisher along the foot.
QImage drawCover(const SampleSeries& series, const SampleComic& comic)
{
    constexpr int width = 300;
    constexpr int height = 450;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Both ends have x = 0, so the colour changes only from top to bottom.
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, QColor::fromHsv(series.hue, 120, 240));
    // The foot is darker and 30 degrees further round the colour wheel; the remainder keeps the
    // hue within 0 to 359. A hue of 265 gives 295, while one of 340 would wrap to 10.
    background.setColorAt(1, QColor::fromHsv((series.hue + 30) % 360, 200, 90));
    // A new QImage has undefined pixels, so this fill must cover the whole image before the
    // translucent shapes are blended over it.
    painter.fillRect(image.rect(), background);

    painter.setPen(QPen(QColor(255, 255, 255, 70), 6));
    for (int ring = 0; ring < 4; ++ring) {
        // The rings grow with the issue number, so covers of one series differ: issue 1 has radii
        // 46, 74, 102 and 130, issue 4 has 64 to 148. Half the width is 150, so from issue 5 on
        // the outermost ring would run off the sides.
        const int radius = 40 + ring * 28 + comic.issue * 6;
        painter.drawEllipse(QPoint(width / 2, height / 2 + 30), radius, radius);
    }

    // The dark band keeps the white series name readable on any hue. Its 92 pixels are the text
    // box's 76 with 8 above and below, and long names wrap inside it.
    painter.fillRect(QRect(0, 0, width, 92), QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.drawText(QRect(12, 8, width - 24, 76),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     text(series.name).toUpper());

    // The same QFont object is changed step by step, and the painter keeps its own copy, so each
    // change takes effect only with the next setFont().
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(QRect(0, 110, width - 16, 80), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("#%1").arg(comic.issue));

    font.setPixelSize(24);
    font.setItalic(true);
    painter.setFont(font);
    // The box spans 320 to 390 from the top, clear of the publisher strip, which starts at 406.
    painter.drawText(QRect(16, height - 130, width - 32, 70), Qt::AlignCenter | Qt::TextWordWrap,
                     text(comic.title));

    painter.fillRect(QRect(0, height - 44, width, 44), QColor(255, 255, 255, 220));
    painter.setPen(QColor::fromHsv(series.hue, 200, 70));
    // Italic was switched on for the title and has to be switched off again; bold stays on for all
    // the text.
    font.setItalic(false);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(QRect(0, height - 44, width, 44), Qt::AlignCenter, text(series.publisher));
    return image;
}

// Makes one comic with everything linked to it and writes its cover into the folder `images`.
// Nothing is saved to the store here; that is left to the caller's context.
void addComic(model::ObjectContext& context, const SampleComic& sample, const QString& images)
{
    const SampleSeries& series = kSeries[sample.series];
    CBItem* comic = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context);
    comic->setValueForKey(u"Title", Value(text(sample.title)));
    comic->setValueForKey(u"IssueNumber", Value(sample.issue));
    comic->setValueForKey(u"PublicationYear", Value(sample.year));
    comic->setValueForKey(u"PublicationMonth", Value(sample.month));
    // The summary goes to the notes when the comic keeps no plot.
    comic->setValueForKey(hasKey("Comic", "Plot") ? u"Plot" : u"Notes", Value(text(sample.plot)));

    CBItem* seriesValue = named(context, "Series", series.name);
    // The frequency belongs to the series, not the issue, so each further issue of a series sets
    // the same value on it again.
    seriesValue->setValueForKey(u"Frequency", Value(named(context, "Frequency", series.frequency)));
    comic->setValueForKey(u"Series", Value(seriesValue));
    comic->setValueForKey(u"Publisher", Value(named(context, "Publisher", series.publisher)));
    comic->setValueForKey(u"Format", Value(named(context, "Format", sample.format)));
    comic->setValueForKey(u"Condition", Value(named(context, "Condition", sample.condition)));
    comic->setValueForKey(u"Language", Value(named(context, "Language", "English")));
    comic->setValueForKey(u"Country", Value(named(context, "Country", "USA")));
    for (const char* genre : sample.genres)
        addMember(*comic, "Genres", named(context, "Genre", genre));

    // Ranks put the writer before the artist, and the characters below are ranked separately from
    // 0 in row order: "The Heron" 0, "Wren Aldous" 1, "Master Gilt" 2.
    addCredit(context, *comic, sample.writer, kWriterRole, 0);
    addCredit(context, *comic, sample.artist, kArtistRole, 1);
    int rank = 0;
    for (const char* character : sample.characters)
        addCharacter(context, *comic, character, rank++);

    // The cast is not checked at run time: it relies on the Comic entity being created as a
    // CBCollectible.
    auto* collectible = static_cast<model::CBCollectible*>(comic);
    const QString fileName = collectible->generateImageFileName(model::CoverNames::FrontCover);
    // The file name is recorded only once the JPEG has been written, so a comic never points to a
    // cover that failed to save. Such a failure does not stop the rest; the comic just has no
    // cover name.
    if (drawCover(series, sample).save(QDir(images).filePath(fileName), "JPG", 85))
        comic->setValueForKey(u"FrontCover", Value(fileName));
}

// Callers may pass a null `error` when they only want the result.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

bool writeExampleDatabase(const QString& packagePath, QString* error)
{
    const document::DatabasePackage package(packagePath);
    document::DocumentPreferences preferences;
    document::PackageError problem;
    const std::unique_ptr<model::Store> store = package.create(
        document::documentSchemaMapping(), preferences, document::BundleInfo::userSeed(), &problem);
    // No store means the package could not be created; the message and its detail are joined into
    // one line for the caller.
    if (!store) {
        setError(error, problem.message + QLatin1Char(' ') + problem.detail);
        return false;
    }
    try {
        // The context refers to the store and is declared inside the try block, so it is destroyed
        // before the store on every way out, exceptions included.
        model::Context context(*store, document::documentSchemaMapping(),
                               model::Context::Role::Main);
        for (const SampleComic& sample : sampleComics())
            addComic(context, sample, package.imagesPath());
        QString saveError;
        // One save covers all the comics, so an exception while adding any of them means that none
        // has been saved by this call.
        if (!context.save(&saveError)) {
            setError(error, saveError);
            return false;
        }
    } catch (const std::exception& e) {
        setError(error, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool writeExampleArchive(const QString& archivePath, QString* error)
{
    // The temporary folder is removed when this goes out of scope, on success and on each failure
    // alike, so only the archive remains.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        setError(error, scratch.errorString());
        return false;
    }
    // The package folder gets the same name as the archive's root folder.
    const QString packagePath = scratch.filePath(QString::fromLatin1(kArchiveRootFolder));
    // The context and store are local to that call and gone when it returns, so the zip step reads
    // files that nothing here is still writing. On failure it has already filled in `error`.
    if (!writeExampleDatabase(packagePath, error))
        return false;
    const ZipResult zipped = writeZipArchiveFromFolder(archivePath, packagePath,
                                                       QString::fromLatin1(kArchiveRootFolder));
    if (!zipped.ok()) {
        setError(error, zipped.message);
        return false;
    }
    return true;
}

} // namespace cv::exampledb
