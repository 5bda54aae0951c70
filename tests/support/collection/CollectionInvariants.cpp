/*
 * Goes through an open database and returns a text for each broken rule it finds, or an empty list
 * when all hold. Some rules need only the database itself: named image and link files exist, and
 * user-defined values belong to known fields. The others compare it with a `RichCollection` taken
 * as the expected state, looking for comics, stories and values that were lost or changed. All
 * checks add to one `Failures` object, so a run reports everything it meets instead of stopping at
 * the first problem.
 */
#include "CollectionInvariants.h"

#include "document/CBDocument.h"
#include "document/DatabasePackage.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/store/Context.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <QFileInfo>
#include <QUrl>

#include <functional>

namespace cv::test
{

using namespace Qt::StringLiterals;

namespace
{

// Every entity that stores image names, and the keys that hold them.
const char* const kImageEntities[] = {"Comic",
                                      "ComicStory",
                                      "Series",
                                      "Publisher",
                                      "Frequency",
                                      "Age",
                                      "Color",
                                      "Condition",
                                      "Country",
                                      "Crossover",
                                      "Edition",
                                      "Format",
                                      "Genre",
                                      "Imprint",
                                      "Language",
                                      "Location",
                                      "PrintedBy",
                                      "SeriesGroup",
                                      "Store",
                                      "StoryArc",
                                      "Tag",
                                      "CreditPerson",
                                      "CharacterPerson",
                                      "Owner",
                                      "Loaner",
                                      "UserDefinedLookupItem"};
// Tried on every entity above; a key that an entity does not respond to is passed over, so the two
// lists need not match up.
const char* const kImageKeys[] = {"FrontCover", "BackCover", "PreviewArt",   "MoviePoster",
                                  "Backdrop",   "Image",     "TemplateImage"};

// Collects failure texts; long lists are cut so that a report stays readable.
class Failures
{
public:
    // Counts every failure but keeps only the first 25 texts.
    void add(const QString& text)
    {
        if (m_texts.size() < kShown)
            m_texts << text;
        ++m_count;
    }
    QStringList texts() const
    {
        QStringList all = m_texts;
        // With 30 failures the list has 25 texts and a last line saying "... and 5 more".
        if (m_count > kShown)
            all << u"... and %1 more"_s.arg(m_count - kShown);
        return all;
    }

private:
    static constexpr int kShown = 25;
    QStringList m_texts;
    int m_count = 0;
};

void eachObject(model::Context& context, const QString& entity,
                const std::function<void(model::Object&)>& visit)
{
    for (model::Object* object : context.fetch({entity}).objects)
        visit(*object);
}

// Names an object in a report by its display name, or by its title when the entity has no display
// name.
QString describe(const model::Object& object)
{
    const model::Value title = object.respondsTo(u"DisplayName"_s)
                                   ? object.valueForKey(u"DisplayName")
                                   : object.valueForKey(u"Title");
    return u"%1 \"%2\""_s.arg(object.entityName(), title.toString());
}

// Covers two sources of file names: the image keys of the entities listed above, and the addresses
// of local links.
void checkImages(model::Context& context, const QString& imagesFolder, Failures& failures)
{
    for (const char* entity : kImageEntities) {
        eachObject(context, QString::fromLatin1(entity), [&](model::Object& object) {
            for (const char* key : kImageKeys) {
                const QString name = QString::fromLatin1(key);
                if (!object.respondsTo(name))
                    continue;
                // An empty name means that no image is set, which is no failure.
                const QString stored = object.valueForKey(name).toString();
                if (stored.isEmpty())
                    continue;
                // The report shows this resolved path and not the stored text, so it tells where
                // the file was looked for.
                const QString path = model::pickListImagePath(stored, imagesFolder);
                if (!QFileInfo(path).isFile())
                    failures.add(u"%1: %2 names \"%3\", which is not there"_s.arg(describe(object),
                                                                                  name, path));
            }
        });
    }
    eachObject(context, u"LocalLink"_s, [&](model::Object& link) {
        const QString url = link.valueForKey(u"URL").toString();
        const QUrl parsed(url);
        const QString path = parsed.isLocalFile() ? parsed.toLocalFile() : url;
        if (!path.isEmpty() && !QFileInfo(model::pickListImagePath(path, imagesFolder)).isFile())
            failures.add(u"local link \"%1\" names a file that is not there"_s.arg(url));
    });
}

// The values of one item: each of a field the database has; pick-list values of their own field.
void checkValuesOf(model::CBItem& item, const QString& label,
                   const UserDefinedFieldRegistry& fields, Failures& failures)
{
    // Empty values are passed over, even when their field is gone, because they hold nothing that
    // could be lost.
    for (const auto& value : item.userDefinedValues().getUserDefinedValues()) {
        if (!value || value->strValue().isEmpty())
            continue;
        const auto field = fields.findUserDefinedFieldByMetaKey(value->fieldMetaKey());
        if (!field) {
            failures.add(u"%1: a value \"%2\" of a field the database does not have (%3)"_s.arg(
                label, value->strValue(), value->fieldMetaKey()));
            // The checks below need the field's kind and key, so a value without a field is
            // reported once and left.
            continue;
        }
        if (!field->isListKind())
            continue;
        // The text of a list value names its entries separated by semicolons. "Red;Blue;" counts
        // as 2, the empty end being skipped; if only one pick-list item is found for it, the
        // report says that 2 are named and 1 exists.
        const qsizetype named = value->strValue().split(u';', Qt::SkipEmptyParts).size();
        const auto found = value->getUserDefinedLookupItems();
        if (found.size() != named)
            failures.add(u"%1: field \"%2\" names %3 pick-list values, %4 exist"_s.arg(label)
                             .arg(field->fieldName)
                             .arg(named)
                             .arg(found.size()));
        // The counts can agree while an item belongs to a different field, so each item's own
        // field key is compared too.
        for (const model::CBUserDefinedLookupItem* listed : found)
            if (listed && listed->FieldMetaKey() != field->metaKey)
                failures.add(u"%1: field \"%2\" points at a value of another field"_s.arg(
                    label, field->fieldName));
    }
}

// `key` is the comic's hash, or the story key for a story. An item without expected values is not
// checked, so comics added since then cause no failure.
void checkExpectedValues(model::CBItem& item, const QString& key, const QString& label,
                         const RichCollection& expected, Failures& failures)
{
    const auto wanted = expected.userValues.constFind(key);
    if (wanted == expected.userValues.cend())
        return;
    // Goes through the expected values only: an extra value on the item is not reported here. A
    // missing value reads as empty text, so it differs only where something was expected.
    for (auto it = wanted->cbegin(); it != wanted->cend(); ++it) {
        const model::CBUserDefinedValue* value =
            item.userDefinedValues().getUserDefinedValueForMetaKey(it.key());
        const QString now = value ? value->stringValue() : QString();
        if (now != it.value())
            failures.add(
                u"%1: field %2 reads \"%3\", was \"%4\""_s.arg(label, it.key(), now, it.value()));
    }
}

} // namespace

QStringList checkCollectionInvariants(document::CBDocument& document,
                                      const RichCollection& expected)
{
    Failures failures;
    model::Context* context = document.context();
    // Nothing else can be checked without a context, so this is the one early return.
    if (!context)
        return {u"no database is open"_s};
    checkImages(*context, document.package().imagesPath(), failures);

    const UserDefinedFieldRegistry& fields = document.userDefinedFields();
    // Filled while walking the database and compared with the expected keys at the end, when every
    // comic has been visited.
    QSet<QString> comics;
    QSet<QString> stories;
    eachObject(*context, u"Comic"_s, [&](model::Object& object) {
        auto* comic = dynamic_cast<model::CBComic*>(&object);
        if (!comic)
            return;
        const QString hash = comic->NimboraHash();
        const QString label = u"comic \"%1\""_s.arg(comic->outlineTitle());
        comics.insert(hash);
        checkValuesOf(*comic, label, fields, failures);
        checkExpectedValues(*comic, hash, label, expected, failures);
        // Stories are reached through their comics only. One that no comic lists is never seen, so
        // if it was expected it is reported as gone.
        for (model::CBComicStory* story : comic->rankedStories()) {
            // Built from the comic's hash and the story's current title, the same key under which
            // the expected values and stories are looked up.
            const QString key = storyKey(hash, story->valueForKey(u"Title").toString());
            const QString storyLabel = u"story \"%1\""_s.arg(key);
            stories.insert(key);
            checkValuesOf(*story, storyLabel, fields, failures);
            checkExpectedValues(*story, key, storyLabel, expected, failures);
        }
    });
    // Looks for losses only; comics and stories that were not expected pass without a report.
    for (const QString& hash : expected.comics)
        if (!comics.contains(hash))
            failures.add(u"comic %1 is gone"_s.arg(hash));
    for (const QString& key : expected.stories)
        if (!stories.contains(key))
            failures.add(u"story %1 is gone"_s.arg(key));
    return failures.texts();
}

} // namespace cv::test
