// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::bench {

// What a load or an export cannot go below: the same files listed, read or written with
// plain system calls and nothing else.
struct ReadFloor
{
    double listMs = 0.0; // walking the folders for the note files
    double totalMs = 0.0; // listing plus opening, reading and closing every note file
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

// Lists the note files below `root` (opendir/readdir on one thread), then opens, reads and
// closes each of them by its folder's descriptor on `threads` threads.
ReadFloor measureReadFloor(const std::string &root, unsigned threads);

// How a write floor's files get their names: created at them exclusively, or written without a
// name and linked to it once complete (as the export does where the file system can).
enum class Naming { AtCreate, LinkedWhenWritten };

// Creates `folder` (which must not exist) and, on `threads` threads, one file per size in it
// with an exclusive create (or an unnamed create, then a link), one write and a close; returns
// the milliseconds taken, without making the folder; a negative value where the file system has
// no unnamed files.
double measureWriteFloor(const std::string &folder, const std::vector<std::uint64_t> &sizes, unsigned threads,
                         Naming naming = Naming::AtCreate);

// Creates `folder` (which must not exist) and writes one file per size in it durably, as the
// export does: in batches of `batch` files, each file written without a name on one of `threads`
// threads, then one syncfs for the batch, then every file of it linked to its name in order and
// the folder synced. Returns the milliseconds taken; a negative value where the file system has no
// unnamed files.
double measureDurableWriteFloor(const std::string &folder, const std::vector<std::uint64_t> &sizes, unsigned threads,
                                std::size_t batch);

// Writes back and drops the page cache, so that the next reads come from the disk. False, with
// the reason, where this process may not.
bool dropCaches(std::string *reason);

// The cores this process may run on.
unsigned usableCores();

} // namespace quillmere::bench
