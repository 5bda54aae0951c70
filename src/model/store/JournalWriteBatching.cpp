#include "model/store/JournalWriteBatching.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace cv::model::JournalWriteBatching
{

namespace
{

// SQLite's unix layer writes at most 128 KB in one call; 64 KB holds fifteen frames of 4 KB.
constexpr int kBatchBytes = 64 * 1024;

// A file as this layer opens it: the file of the layer below follows it in the same block.
struct BatchedFile {
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* below;
    char* batch;        // a journal's gathered writes; null for every other file
    int batched;        // bytes gathered
    sqlite3_int64 from; // where they go in the file
    int failure;        // a failed write no call could report yet
    bool endsCommit;    // the frame whose header was written last ends a commit
    // A store's file and its journal as one connection opened them: the steps on the shared
    // index go through the store's file, and hand the journal's writes on first.
    BatchedFile* journal;
    BatchedFile* store;
};

BatchedFile& asBatched(sqlite3_file* file)
{
    return *reinterpret_cast<BatchedFile*>(file);
}

const sqlite3_io_methods& belowOf(sqlite3_file* file)
{
    return *asBatched(file).below->pMethods;
}

// Hands the gathered writes on, a store's file those of its journal; SQLITE_OK, or the failure
// of this or an earlier hand-over that no call has reported yet. A failed hand-over drops what it
// held: frames of the transaction under way, which the failure reported ends.
int handOn(sqlite3_file* file)
{
    BatchedFile& f = asBatched(file);
    if (f.journal)
        return handOn(&f.journal->base);
    if (f.batched > 0) {
        const int rc = f.below->pMethods->xWrite(f.below, f.batch, f.batched, f.from);
        f.batched = 0;
        if (rc != SQLITE_OK && f.failure == SQLITE_OK)
            f.failure = rc;
    }
    return std::exchange(f.failure, SQLITE_OK);
}

int closeFile(sqlite3_file* file)
{
    BatchedFile& f = asBatched(file);
    const int handed = handOn(file);
    if (f.store)
        f.store->journal = nullptr;
    if (f.journal)
        f.journal->store = nullptr;
    const int closed = f.below->pMethods->xClose(f.below);
    delete[] f.batch;
    f.batch = nullptr;
    return handed != SQLITE_OK ? handed : closed;
}

int readFile(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xRead(asBatched(file).below, data, amount, offset);
}

// The journal's header takes its first 32 bytes; each frame then begins with a header of 24,
// whose second word is the store's size in pages after the commit the frame ends, and zero in
// every frame that ends none.
constexpr sqlite3_int64 kJournalHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;

bool isPageSize(int bytes)
{
    return bytes >= 512 && (bytes & (bytes - 1)) == 0;
}

// Whether `data`, written at `offset` of a journal, begins a frame that ends a commit.
bool beginsCommitFrame(const void* data, int amount, sqlite3_int64 offset)
{
    if (offset < kJournalHeaderBytes ||
        (amount != kFrameHeaderBytes && !isPageSize(amount - kFrameHeaderBytes)))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int writeFile(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    BatchedFile& f = asBatched(file);
    if (!f.batch)
        return belowOf(file).xWrite(f.below, data, amount, offset);
    if (f.failure != SQLITE_OK)
        return std::exchange(f.failure, SQLITE_OK);
    const bool follows = f.batched > 0 && offset == f.from + f.batched;
    if (!follows || f.batched + amount > kBatchBytes) {
        if (const int rc = handOn(file))
            return rc;
        if (amount >= kBatchBytes) {
            f.endsCommit = false;
            return belowOf(file).xWrite(f.below, data, amount, offset);
        }
        f.from = offset;
    }
    std::memcpy(f.batch + f.batched, data, size_t(amount));
    f.batched += amount;
    // A commit's frames are in the file when SQLite has written its last one, whatever the
    // connection's sync setting, and a failure to write them fails the commit.
    if (f.endsCommit && amount != kFrameHeaderBytes) {
        f.endsCommit = false;
        return handOn(file);
    }
    if (beginsCommitFrame(data, amount, offset)) {
        if (amount != kFrameHeaderBytes)
            return handOn(file);
        f.endsCommit = true;
    }
    return SQLITE_OK;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xTruncate(asBatched(file).below, size);
}

int syncFile(sqlite3_file* file, int flags)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xSync(asBatched(file).below, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xFileSize(asBatched(file).below, size);
}

int lockFile(sqlite3_file* file, int level)
{
    return belowOf(file).xLock(asBatched(file).below, level);
}

int unlockFile(sqlite3_file* file, int level)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xUnlock(asBatched(file).below, level);
}

int checkReservedLock(sqlite3_file* file, int* reserved)
{
    return belowOf(file).xCheckReservedLock(asBatched(file).below, reserved);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xFileControl(asBatched(file).below, op, argument);
}

int sectorSize(sqlite3_file* file)
{
    return belowOf(file).xSectorSize(asBatched(file).below);
}

int deviceCharacteristics(sqlite3_file* file)
{
    return belowOf(file).xDeviceCharacteristics(asBatched(file).below);
}

int mapShared(sqlite3_file* file, int region, int size, int extend, void volatile** mapped)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xShmMap(asBatched(file).below, region, size, extend, mapped);
}

int lockShared(sqlite3_file* file, int offset, int count, int flags)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xShmLock(asBatched(file).below, offset, count, flags);
}

// The step between the two copies of the shared index's header that announce a commit: the
// frames are in the file before the second copy makes the commit count. A failure here is kept
// for the next call that reports one.
void sharedBarrier(sqlite3_file* file)
{
    BatchedFile* journal = asBatched(file).journal;
    if (const int rc = handOn(file); rc != SQLITE_OK && journal)
        journal->failure = rc;
    belowOf(file).xShmBarrier(asBatched(file).below);
}

int unmapShared(sqlite3_file* file, int deleteFlag)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xShmUnmap(asBatched(file).below, deleteFlag);
}

int fetchPage(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
{
    if (const int rc = handOn(file))
        return rc;
    return belowOf(file).xFetch(asBatched(file).below, offset, amount, page);
}

int unfetchPage(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    return belowOf(file).xUnfetch(asBatched(file).below, offset, page);
}

// The methods of each version SQLite knows: a file answers with those of the version the file
// below it has, so SQLite asks it nothing the file below lacks.
constexpr sqlite3_io_methods methodsOfVersion(int version)
{
    return {version,       closeFile,         readFile,         writeFile,
            truncateFile,  syncFile,          fileSize,         lockFile,
            unlockFile,    checkReservedLock, fileControl,      sectorSize,
            deviceCharacteristics,
            version >= 2 ? mapShared : nullptr,
            version >= 2 ? lockShared : nullptr,
            version >= 2 ? sharedBarrier : nullptr,
            version >= 2 ? unmapShared : nullptr,
            version >= 3 ? fetchPage : nullptr,
            version >= 3 ? unfetchPage : nullptr};
}

constexpr sqlite3_io_methods kMethods[] = {methodsOfVersion(1), methodsOfVersion(2),
                                           methodsOfVersion(3)};

sqlite3_vfs& belowVfs(sqlite3_vfs* vfs)
{
    return *static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    BatchedFile& f = asBatched(file);
    f.base.pMethods = nullptr;
    f.below = reinterpret_cast<sqlite3_file*>(&f + 1);
    f.batch = nullptr;
    f.batched = 0;
    f.from = 0;
    f.failure = SQLITE_OK;
    f.endsCommit = false;
    f.journal = nullptr;
    f.store = nullptr;
    sqlite3_vfs& below = belowVfs(vfs);
    const int rc = below.xOpen(&below, name, f.below, flags, outFlags);
    if (rc != SQLITE_OK || !f.below->pMethods)
        return rc;
    if (flags & SQLITE_OPEN_WAL) {
        // Only a journal whose store's file this layer opened too is gathered: the steps
        // that announce its frames must come through here.
        sqlite3_file* store = name ? sqlite3_database_file_object(name) : nullptr;
        if (store && store->pMethods && store->pMethods->xClose == closeFile) {
            f.batch = new (std::nothrow) char[kBatchBytes];
            if (!f.batch) {
                f.below->pMethods->xClose(f.below);
                return SQLITE_NOMEM;
            }
            f.store = &asBatched(store);
            f.store->journal = &f;
        }
    }
    const int version = std::clamp(f.below->pMethods->iVersion, 1, 3);
    f.base.pMethods = &kMethods[version - 1];
    return SQLITE_OK;
}

// The rest of the layer is the layer below's.
int deleteFile(sqlite3_vfs* vfs, const char* name, int syncDirectory)
{
    return belowVfs(vfs).xDelete(&belowVfs(vfs), name, syncDirectory);
}

int access(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return belowVfs(vfs).xAccess(&belowVfs(vfs), name, flags, result);
}

int fullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return belowVfs(vfs).xFullPathname(&belowVfs(vfs), name, size, out);
}

void* dlOpen(sqlite3_vfs* vfs, const char* name)
{
    return belowVfs(vfs).xDlOpen(&belowVfs(vfs), name);
}

void dlError(sqlite3_vfs* vfs, int size, char* message)
{
    belowVfs(vfs).xDlError(&belowVfs(vfs), size, message);
}

void (*dlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))()
{
    return belowVfs(vfs).xDlSym(&belowVfs(vfs), handle, symbol);
}

void dlClose(sqlite3_vfs* vfs, void* handle)
{
    belowVfs(vfs).xDlClose(&belowVfs(vfs), handle);
}

int randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return belowVfs(vfs).xRandomness(&belowVfs(vfs), size, out);
}

int sleep(sqlite3_vfs* vfs, int microseconds)
{
    return belowVfs(vfs).xSleep(&belowVfs(vfs), microseconds);
}

int currentTime(sqlite3_vfs* vfs, double* now)
{
    return belowVfs(vfs).xCurrentTime(&belowVfs(vfs), now);
}

int lastError(sqlite3_vfs* vfs, int size, char* message)
{
    return belowVfs(vfs).xGetLastError ? belowVfs(vfs).xGetLastError(&belowVfs(vfs), size, message)
                                       : 0;
}

int currentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return belowVfs(vfs).xCurrentTimeInt64(&belowVfs(vfs), now);
}

// A layer lives as long as the process: SQLite keeps a pointer to it.
sqlite3_vfs* makeLayer(sqlite3_vfs* below, const char* name)
{
    auto* layer = new sqlite3_vfs{};
    layer->iVersion = 2;
    layer->szOsFile = int(sizeof(BatchedFile)) + below->szOsFile;
    layer->mxPathname = below->mxPathname;
    char* ownName = new char[std::strlen(name) + 1];
    std::strcpy(ownName, name);
    layer->zName = ownName;
    layer->pAppData = below;
    layer->xOpen = openFile;
    layer->xDelete = deleteFile;
    layer->xAccess = access;
    layer->xFullPathname = fullPathname;
    layer->xDlOpen = dlOpen;
    layer->xDlError = dlError;
    layer->xDlSym = dlSym;
    layer->xDlClose = dlClose;
    layer->xRandomness = randomness;
    layer->xSleep = sleep;
    layer->xCurrentTime = currentTime;
    layer->xGetLastError = lastError;
    layer->xCurrentTimeInt64 = below->iVersion >= 2 ? currentTimeInt64 : nullptr;
    if (!layer->xCurrentTimeInt64)
        layer->iVersion = 1;
    return layer;
}

} // namespace

sqlite3_vfs* layOver(const char* below, const char* name)
{
    sqlite3_vfs* base = sqlite3_vfs_find(below);
    if (!base)
        return nullptr;
    sqlite3_vfs* layer = makeLayer(base, name);
    if (sqlite3_vfs_register(layer, 0) != SQLITE_OK)
        return nullptr;
    return layer;
}

const char* vfsName()
{
    static constexpr char kName[] = "cv-journal-batching";
    static std::once_flag laid;
    static bool usable = false;
    std::call_once(laid, [] { usable = layOver(nullptr, kName) != nullptr; });
    // Without the layer the system's own serves, as before.
    return usable ? kName : nullptr;
}

} // namespace cv::model::JournalWriteBatching
