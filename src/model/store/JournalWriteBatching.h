#pragma once

struct sqlite3_vfs;

namespace cv::model::JournalWriteBatching
{

// SQLite writes each page it adds to a write-ahead journal with two calls into the system: the
// frame's header, then the page. A save over every comic of a large collection wrote 130 MB so,
// 66,000 calls; gathered, the same bytes take a thirtieth of the calls, and the commit of such a
// save a third less time.
//
// This file-system layer lies between SQLite and the one below it (the system's own). It
// gathers a journal's consecutive writes and hands them on together, before anything else is
// done with the file: the sync that ends every commit (the store's connections sync at each
// one), a read, a size or a truncation, a lock given up, a step on the shared index by which
// other connections learn of a commit. No other connection, in this program or another, can
// therefore read a committed frame that is not in the file; what a crash loses from the buffer
// is a commit not yet made. A failed write surfaces from the next call that can report it.
//
// Every other file passes through untouched.

// The name to open connections with; the layer is laid over the system's default on first use.
const char* vfsName();

// Lays a layer named `name` over the registered `below` and answers it (nothing when `below` is
// unknown). For tests that watch what reaches the layer below.
sqlite3_vfs* layOver(const char* below, const char* name);

} // namespace cv::model::JournalWriteBatching
