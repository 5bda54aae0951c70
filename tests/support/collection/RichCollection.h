#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace cv::document
{
class CBDocument;
}

namespace cv::test
{

// What a generated collection holds, as the invariant check compares it later. Tests take out
// what a command is expected to remove.
struct RichCollection {
    // Every comic by its cloud identity.
    QSet<QString> comics;
    // Every story as "<comic identity>/<story title>".
    QSet<QString> stories;
    // The user values as read back after generation: item key (a comic identity or a story key)
    // to field meta key to the value's text.
    QHash<QString, QHash<QString, QString>> userValues;
    // What was made, for counting exports: image files written and pick-list values with an image.
    int imageFiles = 0;
    int loans = 0;
    int tradePaperbacks = 0;
    int localLinks = 0;
};

struct RichCollectionSize {
    int comics = 300; // 50'000 for a benchmark
};

// Fills the open, empty database with a collection that uses every entity kind the way the
// program makes them: pick-list values, series with frequencies, persons, comics with every
// attribute group, credits (several per person, one person in two roles), characters, genres,
// tags, stories with their own credits, trade paperbacks made from comics, local and online
// links, loans (open and returned), user-defined fields of all seven types on comics and stories
// with values, and real image files in the package's image folder for comic and story covers,
// pick-list value images and template images, person images, and series images and backdrops.
// Saves the document. Throws std::runtime_error when the store refuses.
RichCollection generateRichCollection(document::CBDocument& document, RichCollectionSize size = {});

// Key of a story in RichCollection::stories.
QString storyKey(const QString& comicHash, const QString& storyTitle);

} // namespace cv::test
