#pragma once

// Counts the writes each thread makes into store files themselves, beside their journals: in
// write-ahead mode a commit writes to the journal alone, and only a checkpoint copies pages into
// the store file. The counting stands in front of SQLite's default file access, for every
// connection opened once it is installed; the files themselves are reached through SQLite alone.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace cv::test
{

class StoreFileWrites
{
public:
    // Once per process, before the connections to count open; they then count until they close.
    static void install()
    {
        static std::once_flag installed;
        std::call_once(installed, [] {
            Files& files = state();
            files.real = sqlite3_vfs_find(nullptr);
            files.counting = *files.real;
            files.counting.zName = "cv-counting-store-writes";
            files.counting.pNext = nullptr;
            files.counting.xOpen = &Files::open;
            sqlite3_vfs_register(&files.counting, 1);
        });
    }

    // The writes into store files the calling thread made since the install.
    static std::int64_t byThisThread() { return ownWrites(); }
    // Those of every thread.
    static std::int64_t total() { return state().total.load(); }

    // The journal's frames and those of them already copied into the store file: the checkpoint
    // mark of the journal's shared index (SQLite's write-ahead format) against its frame count,
    // read through the connection's own mapping of the index, since a descriptor of our own on
    // it would drop the process's locks when closed. Nothing when `db` has no such index.
    struct Journal {
        std::uint32_t frames = 0;
        std::uint32_t copied = 0;
        bool foldedIn() const { return copied == frames; }
    };
    static bool readJournal(sqlite3* db, Journal* journal)
    {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
            !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
            return false;
        volatile void* region = nullptr;
        if (file->pMethods->xShmMap(file, 0, 32768, 0, &region) != SQLITE_OK || !region)
            return false;
        const auto* words = static_cast<const volatile std::uint32_t*>(region);
        journal->frames = words[4];  // the first copy of the index header: mxFrame
        journal->copied = words[24]; // the checkpoint information after both copies: nBackfill
        return true;
    }

private:
    struct Files {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs counting{};
        std::once_flag methodsCopied;
        const sqlite3_io_methods* realMethods = nullptr;
        sqlite3_io_methods countingMethods{};
        std::atomic<std::int64_t> total{0};

        static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags,
                        int* outFlags)
        {
            Files& files = state();
            const int rc = files.real->xOpen(files.real, name, file, flags, outFlags);
            if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods)
                return rc;
            // The default access gives every store file the same methods: the copy counts
            // their writes and passes everything on.
            std::call_once(files.methodsCopied, [&] {
                files.realMethods = file->pMethods;
                files.countingMethods = *file->pMethods;
                files.countingMethods.xWrite = &Files::write;
            });
            if (file->pMethods == files.realMethods)
                file->pMethods = &files.countingMethods;
            return rc;
        }

        static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
        {
            ++ownWrites();
            ++state().total;
            return state().realMethods->xWrite(file, data, amount, offset);
        }
    };

    static Files& state()
    {
        static Files files;
        return files;
    }
    static std::int64_t& ownWrites()
    {
        thread_local std::int64_t writes = 0;
        return writes;
    }
};

} // namespace cv::test
