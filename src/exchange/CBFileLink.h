#pragma once

#include <QString>

#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class Context;
class Object;
} // namespace cv::model

namespace cv::exchange
{

// One file reference of a record: the unit of work of file-link repair and of moving images.
struct CBFileLink {
    model::Object* item = nullptr;
    QString currentFileName;
    QString currentFolder;
    QString theNewFolder;
    int matchScore = 0;
    QString keyPath;   // the type key: "comicFront", "localLink", "lookupItemImage" ...
    QString valueKey;  // the record's key that holds the path
    QString setter;    // the record's setter of that key; the link is stored only when it answers
    QString itemTitle; // what the table shows of the record
    QString typeString;

    QString newFolder() const { return theNewFolder; }
    QString currentPath() const;
    // How well a file at `candidate` stands for the missing one: 0 for another name, else 1 and
    // one more for every folder level compared from the innermost, the first differing included.
    int match(const QString& candidate) const;
    // Stores the proposed folder and the file name in the record; false when nothing is proposed
    // or the record no longer takes the value.
    bool updatePath();
};

class ReferenceReading;

// Finds the missing files the records of the open database name: item images, pick-list images
// and local links. A stored bare name is a file of the internal image folder.
class FileLinkScan
{
public:
    FileLinkScan(model::Context& context, const CBApplicationDelegate& registry);

    // One stored path to look at: the link it becomes, before its file is looked for.
    using Reference = CBFileLink;

    // Every stored path of the three groups, in order, not yet looked at (a long scan goes
    // through them a few at a time).
    std::vector<Reference> references(bool imagesOnly = false) const;
    // Whether the file of a reference is missing (a link counts as there: it is not followed).
    static bool isMissing(const Reference& reference);

    // Every reference to a file that is not there, in the order of the three groups.
    std::vector<CBFileLink> invalidLinks() const;
    // Every reference to an image, present or not (the unit of image moving).
    std::vector<CBFileLink> imageLinks() const;

    // The file a stored value names ("~" expanded; one component: the internal image folder).
    QString resolve(const QString& stored) const;
    QString internalFolder() const;

private:
    friend class ReferenceReading;

    model::Context& m_context;
    const CBApplicationDelegate& m_registry;
};

// The stored paths of FileLinkScan::references(), in the same order, read a slice of records at
// a time: over a hundred thousand items the reading takes seconds, and a window shows its
// progress between the slices. The records are fetched when the reading is made.
class ReferenceReading
{
public:
    // The records a window reads in one turn of its event loop.
    static constexpr std::size_t kRecordsPerTurn = 1000;

    ReferenceReading(const FileLinkScan& scan, bool imagesOnly);

    // Reads the stored paths of up to `count` more records; answers whether records are left.
    bool readNext(std::size_t count);
    std::size_t recordsRead() const { return m_read; }
    std::size_t recordCount() const { return m_total; }
    // The references read so far; the reading keeps none of them.
    std::vector<FileLinkScan::Reference> takeReferences();

private:
    // One field of the records of a pass.
    struct Field {
        QString typeKey;
        QString valueKey;
        QString setter;
        QString type;
        QString guard;    // the setter a record must answer to be looked at; empty: every record
        QString titleKey; // what names the record in the table; empty: its name, else its title
    };
    // Records and the fields read from each of them, record by record.
    struct Pass {
        std::vector<model::Object*> records;
        std::vector<Field> fields;
    };

    // Moves past the passes whose records are all read; answers whether a record is left.
    bool recordLeft();
    void read(model::Object& record, const Field& field);

    const FileLinkScan& m_scan;
    std::vector<Pass> m_passes;
    std::size_t m_pass = 0;
    std::size_t m_record = 0;
    std::size_t m_read = 0;
    std::size_t m_total = 0;
    std::vector<FileLinkScan::Reference> m_references;
};

// The base folder the links' folders share, compared as text without regard to letter case.
QString manualCurrentBaseFolder(const std::vector<CBFileLink>& links);
// Proposes every link's folder with `base` replaced by `newBase` (letter case significant).
void applyManualBase(std::vector<CBFileLink>& links, const QString& base, const QString& newBase);
// Offers the file at `candidate` to the links: the best strictly higher score wins, the earlier
// link on a tie.
void offerCandidate(std::vector<CBFileLink>& links, const QString& candidate);

} // namespace cv::exchange
