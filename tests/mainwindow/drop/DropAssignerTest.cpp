/*
 * Drags comics onto folders and checks that the dropped rows take on the folder's value. Each test
 * builds a tree from saved comics, starts a drag with beginDrag(), which ties the returned data to
 * the dragged rows, and passes that data with a target folder to drop(). The result tells how many
 * rows were assigned or skipped, while the callbacks count saves and rebuilds. Linked values,
 * cleared values, refused targets and a user-defined checkbox list are covered, and one test sends
 * the drag through a Qt item model instead of calling the assigner directly.
 */
#include "mainwindow/drop/DropAssigner.h"
#include "ComicStoreFixture.h"
#include "model/entities/CBBookUserDefinedLookupItem.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"

#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace cv::test
{
namespace
{

using mainwindow::DropAssigner;
using model::Value;

class DropAssignerTest : public ComicStore
{
protected:
    // The callbacks are, in order, folder metadata by key, user-defined field by meta key, save,
    // and rebuild. The second is left empty here, so a test with user-defined folders has to build
    // its own assigner.
    DropAssigner assigner()
    {
        return DropAssigner(
            {[this](const QString& key) { return folders.folderMetadataForKey(key); },
             {},
             [this] { return saveDocument(nullptr); },
             [this] { ++rebuilds; }});
    }
    std::vector<model::Reflectable*> rows(std::initializer_list<model::CBComic*> comics)
    {
        return {comics.begin(), comics.end()};
    }
    void setSeries(model::CBComic* comic, const QString& name)
    {
        // value() returns a model::Object, while links are handled as Reflectable pointers, hence
        // the cast. Setting the key replaces the earlier series.
        comic->setValueForKey(u"Series",
                              Value(static_cast<model::Reflectable*>(value(u"Series"_s, name))));
    }
    void addGenre(model::CBComic* comic, const QString& name)
    {
        // Unlike setSeries(), this adds to what the comic already has, so a comic can collect
        // several genres.
        comic->perform(u"addGenresObject:",
                       {Value(static_cast<model::Reflectable*>(value(u"Genre"_s, name)))});
    }

    int rebuilds = 0;
};

TEST_F(DropAssignerTest, GenreFoldersAddTheGenreAndTheNoneFolderClearsThem)
{
    auto* a = addComic(u"A"_s);
    auto* b = addComic(u"B"_s);
    auto* c = addComic(u"C"_s);
    auto* unfiled = addComic(u"Unfiled"_s);
    addGenre(a, u"Horror"_s);
    addGenre(b, u"Crime"_s);
    value(u"Genre"_s, u"Western"_s);
    // This comic gains a genre and loses it again, so its Genres were emptied, whereas those of C
    // were never filled. Both have no genre when the tree is built.
    addGenre(unfiled, u"Western"_s);
    unfiled->perform(u"removeGenres:", {unfiled->valueForKey(u"Genres")});
    const auto root = tree({u"Genre"_s});
    CBFolder* horror = child(*root, u"Horror"_s);
    CBFolder* none = child(*root, u"[None]"_s);
    // Both folders are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(horror && none);

    DropAssigner drop = assigner();
    // tree() has just saved, so the count starts again to cover the drop alone.
    saves = 0;
    auto data = drop.beginDrag(rows({a, b, c}));
    EXPECT_EQ(data->formats(), QStringList{u"application/x-comicvardex-mainview"_s});
    const auto added = drop.drop(data.get(), *horror, nullptr);
    ASSERT_TRUE(added);
    // A already has Horror and still counts as assigned. The three rows share one save and one
    // rebuild.
    EXPECT_EQ(added->assigned, 3);
    EXPECT_TRUE(added->saved);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rebuilds, 1);
    // A keeps a single Horror, B adds it to Crime, and C gets its first genre.
    EXPECT_EQ(namesOf(a->valueForKey(u"Genres")), QStringList{u"Horror"_s});
    EXPECT_EQ(namesOf(b->valueForKey(u"Genres")), (QStringList{u"Crime"_s, u"Horror"_s}));
    EXPECT_EQ(namesOf(c->valueForKey(u"Genres")), QStringList{u"Horror"_s});

    data = drop.beginDrag(rows({a, b, c}));
    // Here the third argument names the Horror folder instead of being null. B still loses Crime
    // as well as Horror, so the clearing is not limited to the genre of that folder.
    const auto cleared = drop.drop(data.get(), *none, horror);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->assigned, 3);
    for (auto* comic : {a, b, c})
        EXPECT_TRUE(comic->valueForKey(u"Genres").toObjects().isEmpty());
}

TEST_F(DropAssignerTest, SeriesFolderSetsTheSeriesAndSkipsItemsWithoutOne)
{
    auto* a = addComic(u"A"_s);
    auto* unfiled = addComic(u"No series"_s);
    auto* c = addComic(u"C"_s);
    setSeries(a, u"Hellboy"_s);
    setSeries(c, u"Sandman"_s);
    const auto root = tree({u"Series"_s});
    CBFolder* sandman = child(*root, u"Sandman"_s);
    ASSERT_TRUE(sandman);

    DropAssigner drop = assigner();
    saves = 0;
    auto data = drop.beginDrag(rows({a, unfiled, c}));
    const auto result = drop.drop(data.get(), *sandman, nullptr);
    ASSERT_TRUE(result);
    // The item without a series is passed over; the rest are still moved and saved once.
    EXPECT_EQ(result->assigned, 2);
    // C was in Sandman before the drop and is counted as assigned all the same, so both numbers
    // add up to the three dragged rows.
    EXPECT_EQ(result->skipped, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(nameOf(a->valueForKey(u"Series")), u"Sandman"_s);
    EXPECT_EQ(nameOf(c->valueForKey(u"Series")), u"Sandman"_s);
    EXPECT_TRUE(unfiled->valueForKey(u"Series").isNil());

    // The comics are fetched anew after reopening, so the series checked below comes from the
    // saved package. The earlier pointers are not used past this point.
    reopen();
    const auto comics = allItems();
    ASSERT_EQ(comics.size(), 3u);
    EXPECT_EQ(nameOf(comics[0]->valueForKey(u"Series")), u"Sandman"_s);
}

TEST_F(DropAssignerTest, RefusedTargetsAndForeignDragsChangeNothing)
{
    auto* a = addComic(u"A"_s);
    setSeries(a, u"Hellboy"_s);
    a->setValueForKey(u"PublicationYear", Value(u"1994"_s));
    addGenre(a, u"Horror"_s);
    // The three trees stay in local variables because the cases below hold bare pointers into
    // them.
    const auto series = tree({u"Series"_s});
    const auto years = tree({u"Cover Year"_s});
    const auto letters = tree({u"Series First Letter"_s, u"Series"_s});
    DropAssigner drop = assigner();
    auto data = drop.beginDrag(rows({a}));

    struct Case {
        const char* name;
        const CBFolder* target;
    };
    // None of these folders stands for a linked value: the root has no value of its own, a cover
    // year is plain text, and a first letter merely groups the series below it. The last case
    // tests for an empty list first, since front() on one is undefined; the null then fails the
    // assertion in the loop.
    const Case cases[] = {
        {"root", series.get()},
        {"plain-value folder", child(*years, u"1994"_s)},
        {"first-letter folder",
         letters->childFolders().empty() ? nullptr : letters->childFolders().front().get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.target, nullptr);
        // Both calls are checked because drop() has to refuse by itself, even when the caller did
        // not ask acceptsTarget() first. The drag data is current, so the refusal comes from the
        // target.
        EXPECT_FALSE(drop.acceptsTarget(c.target));
        EXPECT_FALSE(drop.drop(data.get(), *c.target, nullptr));
    }

    CBFolder* hellboy = child(*series, u"Hellboy"_s);
    ASSERT_TRUE(hellboy);
    QMimeData foreign;
    // This has the right format but was not made by beginDrag(), while the text below has another
    // format. Hellboy is a valid target, so both are refused for their data.
    foreign.setData(u"application/x-comicvardex-mainview"_s, QByteArray());
    QMimeData text;
    text.setText(u"Hellboy"_s);
    EXPECT_FALSE(drop.drop(&foreign, *hellboy, nullptr));
    EXPECT_FALSE(drop.drop(&text, *hellboy, nullptr));
    // The data of an earlier drag no longer stands for the rows of the current one.
    auto stale = std::move(data);
    // The earlier data stays alive while the new drag starts. The two are therefore distinct
    // objects standing for the same row, and only the newer one may be dropped.
    data = drop.beginDrag(rows({a}));
    EXPECT_FALSE(drop.drop(stale.get(), *hellboy, nullptr));
    // No refused drop may reach the rebuild callback.
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(nameOf(a->valueForKey(u"Series")), u"Hellboy"_s);
    EXPECT_EQ(a->valueForKey(u"PublicationYear").toString(), u"1994"_s);
}

// A two-panel list in small: the folders of the first level, each with its items below it. Items
// are dragged out through mimeData() and dropped on a folder row through dropMimeData(), as the
// main window's list model hands them to the assigner.
class FolderListModel : public QStandardItemModel
{
public:
    // Fills the model once from the tree and keeps bare pointers in the rows, so the tree must
    // outlive the model and later changes to it do not show. Folder rows hold their pointer under
    // UserRole and item rows under UserRole + 1, which lets the other methods tell the two kinds
    // apart.
    FolderListModel(const CBFolder& root, DropAssigner& assigner)
        : m_assigner(assigner)
    {
        for (const auto& folder : root.childFolders()) {
            auto* row = new QStandardItem(folder->folderDisplayName());
            row->setData(QVariant::fromValue(static_cast<void*>(folder.get())), Qt::UserRole);
            for (model::Reflectable* item : folder->rootItems()) {
                auto* child = new QStandardItem(item->valueForKey(u"Title").toString());
                // A pointer stored as void* must be cast back to the type it came from, here
                // Reflectable, as mimeData() does.
                child->setData(QVariant::fromValue(static_cast<void*>(item)), Qt::UserRole + 1);
                row->appendRow(child);
            }
            appendRow(row);
        }
    }
    QStringList mimeTypes() const override
    {
        return {QString::fromLatin1(mainwindow::kMainViewMimeType)};
    }
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        std::vector<model::Reflectable*> rows;
        // Folder rows have nothing under this role and give null, so they are left out of the
        // drag.
        for (const QModelIndex& index : indexes)
            if (void* item = index.data(Qt::UserRole + 1).value<void*>())
                rows.push_back(static_cast<model::Reflectable*>(item));
        // Qt expects the caller of mimeData() to own the result, hence release(). Calling this
        // also makes any earlier drag data stale.
        return m_assigner.beginDrag(std::move(rows)).release();
    }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                         const QModelIndex& parent) const override
    {
        // Over empty space the parent is invalid and the target is null, which acceptsTarget() has
        // to refuse.
        return m_assigner.isOwnDrag(data) && m_assigner.acceptsTarget(folderAt(parent));
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override
    {
        const CBFolder* target = folderAt(parent);
        // The check is repeated because a caller may drop without asking first, and the null test
        // must come before the target is dereferenced below.
        if (!target || !canDropMimeData(data, action, row, column, parent))
            return false;
        return m_assigner.drop(data, *target, nullptr).has_value();
    }
    QModelIndex folderRow(const QString& title) const
    {
        // By default findItems() compares the whole text and looks at the top level only, so comic
        // titles are not found, just folders.
        const QList<QStandardItem*> found = findItems(title);
        return found.isEmpty() ? QModelIndex() : found.constFirst()->index();
    }

private:
    static const CBFolder* folderAt(const QModelIndex& index)
    {
        // An invalid index or an item row has no value under UserRole and so gives null.
        return static_cast<const CBFolder*>(index.data(Qt::UserRole).value<void*>());
    }

    // Held by reference, so the const mimeData() can still start a drag on it. The assigner must
    // outlive the model.
    DropAssigner& m_assigner;
};

TEST_F(DropAssignerTest, ItemsDraggedInTheListAreDroppedThroughTheModel)
{
    auto* a = addComic(u"A"_s);
    auto* b = addComic(u"B"_s);
    setSeries(a, u"Hellboy"_s);
    setSeries(b, u"Sandman"_s);
    const auto root = tree({u"Series"_s});
    DropAssigner drop = assigner();
    // The order of these locals matters: they are destroyed in reverse, first the view, then the
    // model, then the assigner and the tree they point to.
    FolderListModel list(*root, drop);
    QTreeView view;
    view.setModel(&list);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.expandAll();
    view.show();

    const QModelIndex hellboy = list.folderRow(u"Hellboy"_s);
    const QModelIndex sandman = list.folderRow(u"Sandman"_s);
    ASSERT_TRUE(hellboy.isValid() && sandman.isValid());
    // Row 0 below Hellboy is comic A, the one item of that series.
    std::unique_ptr<QMimeData> data(list.mimeData({list.index(0, 0, hellboy)}));
    EXPECT_FALSE(list.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    // Qt passes -1 for row and column when the drop lands directly on the parent item, here the
    // Sandman row.
    EXPECT_TRUE(list.dropMimeData(data.get(), Qt::MoveAction, -1, -1, sandman));
    EXPECT_EQ(nameOf(a->valueForKey(u"Series")), u"Sandman"_s);
    EXPECT_EQ(rebuilds, 1);

    QMimeData outside;
    // The format alone is not enough: data that did not come from mimeData() is refused and A
    // stays in Sandman.
    outside.setData(QString::fromLatin1(mainwindow::kMainViewMimeType), QByteArray("x"));
    EXPECT_FALSE(list.dropMimeData(&outside, Qt::MoveAction, -1, -1, hellboy));
    EXPECT_EQ(nameOf(a->valueForKey(u"Series")), u"Sandman"_s);
}

TEST_F(DropAssignerTest, CheckboxListFoldersAppendTheValueWithASemicolon)
{
    // The meta key ties the field, its pick-list values and the values on the comics together, so
    // the same key is used throughout the test.
    const QString metaKey = model::CBUserDefinedField::generateMetaKey(context());
    const UserDefinedFieldDefinition field =
        model::UserDefinedFields::addUserDefinedField(environment.userFields, metaKey, u"Moods"_s,
                                                      UserDefinedFieldType::CheckboxList, u"1"_s, 0,
                                                      context())
            ->definition();
    for (const QString& name : {u"Calm"_s, u"Bright"_s})
        model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            u"UserDefinedLookupItem"_s,
            {{u"Delegate.DisplayName"_s, Value(name)}, {u"FieldMetaKey"_s, Value(metaKey)}},
            context());
    auto* calm = addComic(u"Calm one"_s);
    auto* plain = addComic(u"Without a mood"_s);
    calm->userDefinedValues().addUserDefinedValue(Value(u"Calm"_s), field);
    // The tree lists the values that some item holds.
    addComic(u"Bright one"_s)->userDefinedValues().addUserDefinedValue(Value(u"Bright"_s), field);
    // The product's rows do not include this field, so its folder row has to be added before the
    // tree is built.
    folders.extraRows.insert(u"Moods"_s, field.folderMetaData());

    const auto root = tree({u"Moods"_s});
    CBFolder* bright = child(*root, u"Bright"_s);
    ASSERT_NE(bright, nullptr);
    // Built by hand because this drop needs the field's definition, which the second callback
    // finds by meta key and assigner() leaves out.
    DropAssigner drop =
        DropAssigner({[this](const QString& key) { return folders.folderMetadataForKey(key); },
                      [this](const QString& key) {
                          return environment.userFields.findUserDefinedFieldByMetaKey(key);
                      },
                      [this] { return saveDocument(nullptr); }, [this] { ++rebuilds; }});
    // A folder row dragged along stands for its value, here a genre: only comics take a value.
    auto* genre = dynamic_cast<model::CBItem*>(value(u"Genre"_s, u"Horror"_s));
    ASSERT_NE(genre, nullptr);
    auto data = drop.beginDrag({calm, genre, plain});
    const auto result = drop.drop(data.get(), *bright, nullptr);
    ASSERT_TRUE(result);
    // Of the three rows the two comics are assigned and the genre is skipped; the next check makes
    // sure that the genre was left without a value.
    EXPECT_EQ(result->assigned, 2);
    EXPECT_EQ(result->skipped, 1);
    EXPECT_EQ(genre->userDefinedValues().getUserDefinedValueForMetaKey(metaKey), nullptr);
    auto text = [&](model::CBComic* comic) {
        const auto* value = comic->userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
        return value ? value->stringValue() : QString();
    };
    // Both values are kept; the stored list lists them in name order.
    EXPECT_EQ(text(calm), u"Bright;Calm"_s);
    // With no earlier value there is nothing to join, so no semicolon appears.
    EXPECT_EQ(text(plain), u"Bright"_s);
}

} // namespace
} // namespace cv::test
