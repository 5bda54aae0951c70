#include "support/model/StandInEntities.h"

#include "model/core/ClassBuilder.h"
#include "model/core/ClassRegistry.h"

namespace cv::standin
{

using namespace cv::model;

// Abstract, so it names no table of its own. The inherited m_books is left out here because each
// pick list maps it with a different inverse.
const ClassInfo& PickValue::staticClassInfo()
{
    // A function-local static is initialized once, even with several threads calling, so the
    // returned reference stays the same for every caller.
    static const auto info =
        ClassBuilder<PickValue>(QStringLiteral("PickValue"), QStringLiteral("PickValue"))
            .abstract()
            .attr(QStringLiteral("UniqueID"), &PickValue::m_uniqueId)
            .attr(QStringLiteral("DisplayName"), &PickValue::m_displayName)
            .attr(QStringLiteral("SortName"), &PickValue::m_sortName)
            .selfAlias(QStringLiteral("Delegate"))
            .build();
    return *info;
}

// Each pick list links to items under its own inverse name, all in one shared table.
template <class T>
static std::unique_ptr<const ClassInfo> pickList(const char* entity, const char* inverse,
                                                 bool manyToMany = false)
{
    // Asking for the parent's description here builds it first, whichever pick list is requested
    // first. The builder is kept in a variable because one step below is conditional.
    ClassBuilder<T> builder(QString::fromLatin1(entity), QString::fromLatin1(entity),
                            &PickValue::staticClassInfo());
    // The entity's own name is the inverse for the single-valued links: Publisher's Books answers
    // to the book's Publisher key.
    builder.table(QStringLiteral("pick"), true)
        .toMany(QStringLiteral("Books"), &T::m_books, QStringLiteral("Book"),
                QString::fromLatin1(inverse));
    // Qualifies the Books relation declared just above. The join table must be the one Book names
    // for its Tags, or the two ends would describe different links.
    if (manyToMany)
        builder.manyToMany(QStringLiteral("book_tag"));
    return builder.build();
}

const ClassInfo& Publisher::staticClassInfo()
{
    static const auto info = pickList<Publisher>("Publisher", "Publisher");
    return *info;
}

const ClassInfo& Format::staticClassInfo()
{
    static const auto info = pickList<Format>("Format", "Format");
    return *info;
}

const ClassInfo& Genre::staticClassInfo()
{
    static const auto info = pickList<Genre>("Genre", "Genre");
    return *info;
}

const ClassInfo& Tag::staticClassInfo()
{
    // The one pick list whose inverse differs from its entity name: a book holds many tags under
    // the plural key Tags, while it holds one publisher, format and genre.
    static const auto info = pickList<Tag>("Tag", "Tags", true);
    return *info;
}

const ClassInfo& Person::staticClassInfo()
{
    // Calls such as required(), orderedBy() and deleteRule() qualify the attribute or relation
    // declared just before them, so their position in the chain matters. Here required() belongs
    // to DisplayName, and the order and cascade belong to Credits.
    static const auto info =
        ClassBuilder<Person>(QStringLiteral("Person"), QStringLiteral("Person"))
            .table(QStringLiteral("person"))
            .attr(QStringLiteral("UniqueID"), &Person::m_uniqueId)
            .attr(QStringLiteral("DisplayName"), &Person::m_displayName)
            .required()
            .toMany(QStringLiteral("Credits"), &Person::m_credits, QStringLiteral("Credit"),
                    QStringLiteral("Person"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .build();
    return *info;
}

// The stored keys that Book::label() reads. If label() comes to use another member, its key
// belongs in this list as well.
static QStringList bookLabelKeys()
{
    return {QStringLiteral("Title"), QStringLiteral("Pages")};
}

// Notes is the only attribute marked lazy. Stories, credits and both kinds of link cascade from
// the book, while tags and the three pick-list links state no delete rule here, since other books
// share those values. OnlineLinks and LocalLinks both lead to the class Link, told apart by entity
// name.
const ClassInfo& Book::staticClassInfo()
{
    static const auto info = ClassBuilder<Book>(QStringLiteral("Book"), QStringLiteral("Book"))
                                 .table(QStringLiteral("book"))
                                 .attr(QStringLiteral("UniqueID"), &Book::m_uniqueId)
                                 .attr(QStringLiteral("Title"), &Book::m_title)
                                 .attr(QStringLiteral("Notes"), &Book::m_notes)
                                 .lazy()
                                 .attr(QStringLiteral("Price"), &Book::m_price)
                                 .attr(QStringLiteral("Read"), &Book::m_read)
                                 .attr(QStringLiteral("Pages"), &Book::m_pages)
                                 .attr(QStringLiteral("Added"), &Book::m_added)
                                 .attr(QStringLiteral("Thumbnail"), &Book::m_thumbnail)
                                 .attr(QStringLiteral("NimboraHash"), &Book::m_nimboraHash)
                                 .toOne(QStringLiteral("Publisher"), &Book::m_publisher,
                                        QStringLiteral("Publisher"), QStringLiteral("Books"))
                                 .foreignKey(QStringLiteral("publisher_id"))
                                 .toOne(QStringLiteral("Format"), &Book::m_format,
                                        QStringLiteral("Format"), QStringLiteral("Books"))
                                 .foreignKey(QStringLiteral("format_id"))
                                 .toOne(QStringLiteral("Genre"), &Book::m_genre,
                                        QStringLiteral("Genre"), QStringLiteral("Books"))
                                 .foreignKey(QStringLiteral("genre_id"))
                                 .toMany(QStringLiteral("Stories"), &Book::m_stories,
                                         QStringLiteral("Story"), QStringLiteral("Book"))
                                 .orderedBy(QStringLiteral("Rank"))
                                 .deleteRule(DeleteRule::Cascade)
                                 .toMany(QStringLiteral("Credits"), &Book::m_credits,
                                         QStringLiteral("Credit"), QStringLiteral("Book"))
                                 .orderedBy(QStringLiteral("Rank"))
                                 .deleteRule(DeleteRule::Cascade)
                                 .toMany(QStringLiteral("Tags"), &Book::m_tags,
                                         QStringLiteral("Tag"), QStringLiteral("Books"))
                                 .manyToMany(QStringLiteral("book_tag"))
                                 .derived(QStringLiteral("label"), &Book::label, bookLabelKeys())
                                 .toMany(QStringLiteral("OnlineLinks"), &Book::m_onlineLinks,
                                         QStringLiteral("OnlineLink"), QStringLiteral("Book"))
                                 .deleteRule(DeleteRule::Cascade)
                                 .toMany(QStringLiteral("LocalLinks"), &Book::m_localLinks,
                                         QStringLiteral("LocalLink"), QStringLiteral("Book"))
                                 .deleteRule(DeleteRule::Cascade)
                                 .build();
    return *info;
}

// Tests whether a page count is present, not whether it is above zero: the title A gives "A (120
// pages)" with 120 pages, "A (0 pages)" with 0, and just "A" with no count.
QString Book::label() const
{
    return m_pages ? QStringLiteral("%1 (%2 pages)").arg(m_title).arg(*m_pages) : m_title;
}

// Rank is an ordinary attribute here; it is the book's Stories relation that sorts by it.
const ClassInfo& Story::staticClassInfo()
{
    static const auto info = ClassBuilder<Story>(QStringLiteral("Story"), QStringLiteral("Story"))
                                 .table(QStringLiteral("story"))
                                 .attr(QStringLiteral("UniqueID"), &Story::m_uniqueId)
                                 .attr(QStringLiteral("Title"), &Story::m_title)
                                 .attr(QStringLiteral("Rank"), &Story::m_rank)
                                 .toOne(QStringLiteral("Book"), &Story::m_book,
                                        QStringLiteral("Book"), QStringLiteral("Stories"))
                                 .foreignKey(QStringLiteral("book_id"))
                                 .required()
                                 .build();
    return *info;
}

// The builder starts with OnlineLink and entities() adds LocalLink. The Book relation names
// OnlineLinks as its inverse, and inverseForEntity() replaces that for LocalLink rows, so each
// kind of link appears in its own set on the book. Both use the same book_id column.
const ClassInfo& Link::staticClassInfo()
{
    static const auto info =
        ClassBuilder<Link>(QStringLiteral("Link"), QStringLiteral("OnlineLink"))
            .entities({QStringLiteral("LocalLink")})
            .table(QStringLiteral("link"), true)
            .attr(QStringLiteral("UniqueID"), &Link::m_uniqueId)
            .attr(QStringLiteral("Url"), &Link::m_url)
            .indexed()
            .toOne(QStringLiteral("Book"), &Link::m_book, QStringLiteral("Book"),
                   QStringLiteral("OnlineLinks"))
            .inverseForEntity(QStringLiteral("LocalLink"), QStringLiteral("LocalLinks"))
            .foreignKey(QStringLiteral("book_id"))
            .required()
            .build();
    return *info;
}

// The title is logged before it can change, so an untitled book leaves "willSave " with nothing
// after it, even when it is renamed in the same call. The test's callback runs last and sees the
// new title.
void Book::willSave()
{
    if (!m_hookLog)
        return;
    m_hookLog->calls << QStringLiteral("willSave ") + m_title;
    // Goes through assign() with the attribute's key instead of writing the member directly, as
    // the name must match the key declared in staticClassInfo().
    if (m_hookLog->titleUntitled && m_title.isEmpty())
        assign(m_title, QStringLiteral("Untitled"), u"Title");
    if (m_hookLog->onWillSave)
        m_hookLog->onWillSave(*this);
}

// Logs the title as it stands now: a book renamed by willSave() appears here as "didSave
// Untitled".
void Book::didSave()
{
    if (m_hookLog)
        m_hookLog->calls << QStringLiteral("didSave ") + m_title;
}

// Copies the title into the log, which lives outside the book, so the entry can be read after the
// book is gone.
void Book::didCommitDeletion()
{
    if (m_hookLog)
        m_hookLog->calls << QStringLiteral("didCommitDeletion ") + m_title;
}

// An empty refusedTitle turns the check off, so a book without a title is not refused by accident.
// Otherwise the titles must match exactly, including case.
std::optional<ValidationFailure> Book::validateForSave() const
{
    if (m_hookLog && !m_hookLog->refusedTitle.isEmpty() && m_title == m_hookLog->refusedTitle)
        return ValidationFailure{QStringLiteral("Title"), QStringLiteral("refused by the book")};
    return std::nullopt;
}

// The same Rank orders a credit within its book and within its person, as both owners sort their
// Credits by it. Neither owner is marked required, unlike a story's book.
const ClassInfo& Credit::staticClassInfo()
{
    static const auto info =
        ClassBuilder<Credit>(QStringLiteral("Credit"), QStringLiteral("Credit"))
            .table(QStringLiteral("credit"))
            .attr(QStringLiteral("Rank"), &Credit::m_rank)
            .attr(QStringLiteral("RoleID"), &Credit::m_role)
            .toOne(QStringLiteral("Book"), &Credit::m_book, QStringLiteral("Book"),
                   QStringLiteral("Credits"))
            .foreignKey(QStringLiteral("book_id"))
            .toOne(QStringLiteral("Person"), &Credit::m_person, QStringLiteral("Person"),
                   QStringLiteral("Credits"))
            .foreignKey(QStringLiteral("person_id"))
            .build();
    return *info;
}

const ClassRegistry& standInRegistry()
{
    static const ClassRegistry registry{
        &PickValue::staticClassInfo(), &Publisher::staticClassInfo(), &Format::staticClassInfo(),
        &Genre::staticClassInfo(),     &Tag::staticClassInfo(),       &Person::staticClassInfo(),
        &Book::staticClassInfo(),      &Story::staticClassInfo(),     &Credit::staticClassInfo(),
        &Link::staticClassInfo()};
    return registry;
}

} // namespace cv::standin
