// Removing or re-numbering many comics of a real package: the save keeps the journals of its
// statements in memory and writes no temporary file to disk (one write per page a row touched).

#include "CommandFixture.h"
#include "CommandWindowFakes.h"

#include "document/ItemRemoval.h"
#include "document/Renumbering.h"
#include "model/entities/CBComic.h"
#include "support/ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace cv::test
{
namespace
{

// While it lives, the default file layer of SQLite, counting the temporary files opened through
// it (statement journals, temporary tables and indexes).
class TemporaryFileCounter
{
public:
    TemporaryFileCounter()
        : m_real(sqlite3_vfs_find(nullptr))
        , m_vfs(*m_real)
    {
        m_vfs.zName = "temporary-file-counter";
        m_vfs.pAppData = this;
        m_vfs.xOpen = &TemporaryFileCounter::open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~TemporaryFileCounter()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_real, 1);
    }
    TemporaryFileCounter(const TemporaryFileCounter&) = delete;
    TemporaryFileCounter& operator=(const TemporaryFileCounter&) = delete;

    int opened() const { return m_opened; }

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out)
    {
        auto* self = static_cast<TemporaryFileCounter*>(vfs->pAppData);
        constexpr int temporary = SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TEMP_JOURNAL |
                                  SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB;
        if (flags & temporary)
            ++self->m_opened;
        return self->m_real->xOpen(self->m_real, name, file, flags, out);
    }

    sqlite3_vfs* m_real;
    sqlite3_vfs m_vfs;
    int m_opened = 0;
};

TEST(ManyItemsStorage, RemovingOrRenumberingWritesNoTemporaryFiles)
{
    enum class Command { Remove, Renumber };
    for (const Command command : {Command::Remove, Command::Renumber}) {
        SCOPED_TRACE(command == Command::Remove ? "remove" : "renumber");
        auto db = std::make_unique<CommandFixture>();
        for (int i = 0; i < 400; ++i)
            db->addComic(QStringLiteral("Comic %1").arg(i));
        ASSERT_TRUE(db->saveDocument(nullptr));
        int opened = 0;
        {
            const TemporaryFileCounter files;
            // The store's connections are opened through the counting layer.
            db->reopen();
            if (command == Command::Remove) {
                ScriptedAlerts alerts;
                document::ItemRemoval removal(*db, *db, alerts);
                db->selectItems(db->allItems());
                EXPECT_EQ(removal.removeSelectedRootItems(), 400);
            } else {
                FakeSortFieldDialog dialog;
                document::Renumbering renumbering(*db, *db, dialog, [] {
                    return model::SortDescriptors{model::SortDescriptor(u"Title", true)};
                });
                EXPECT_EQ(renumbering.showReAssingIndexEditor(), 400);
            }
            EXPECT_FALSE(db->context().hasChanges());
            opened = files.opened();
            db.reset(); // no connection outlives the counting layer
        }
        EXPECT_EQ(opened, 0);
    }
}

} // namespace
} // namespace cv::test
