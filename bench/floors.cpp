// SPDX-License-Identifier: MIT
#include "floors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere::bench {

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its message from errno, so call it straight after the system call that failed.
[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Needs at least one character before the ending: "a.note" passes, while ".note" and "a.note~" do
// not.
bool isNoteName(const char *name)
{
    const std::size_t length = std::strlen(name);
    return length > 5 && std::memcmp(name + length - 5, ".note", 5) == 0;
}

// The note files below a folder as (folder descriptor, name) pairs; the descriptors stay open
// until the list goes, so that each file is opened relative to its folder.
class NoteFiles
{
public:
    // The root's descriptor goes to walk, which stores it with those of the subfolders for the
    // destructor to close.
    explicit NoteFiles(const std::string &root)
    {
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            fail("cannot open " + root);
        }
        walk(fd);
    }

    ~NoteFiles()
    {
        for (const int fd : m_folders) {
            ::close(fd);
        }
    }

    // A copy would close the same descriptors a second time.
    NoteFiles(const NoteFiles &) = delete;
    NoteFiles &operator=(const NoteFiles &) = delete;

    std::size_t size() const { return m_files.size(); }

    // Opens, reads and closes file `index` through `buffer`; returns its size in bytes.
    std::uint64_t read(std::size_t index, std::vector<char> &buffer) const
    {
        // The pair holds an index into m_folders, not a descriptor.
        const auto &[folder, name] = m_files[index];
        const int fd = ::openat(m_folders[folder], name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fail("cannot open " + name);
        }
        std::uint64_t bytes = 0;
        // Reads until a count of 0 marks the end of the file, so `buffer` must not be empty: a
        // read of zero bytes would look like the end. With a 1 MiB buffer, a file of 2.5 MiB
        // typically takes three reads and a fourth that returns 0.
        for (;;) {
            const ssize_t count = ::read(fd, buffer.data(), buffer.size());
            if (count < 0) {
                fail("cannot read " + name);
            }
            if (count == 0) {
                break;
            }
            bytes += std::uint64_t(count);
        }
        ::close(fd);
        return bytes;
    }

private:
    // Takes ownership of `fd` by adding it to m_folders, where its position becomes the folder
    // index of the files found here. Subfolders are opened during the listing but walked after
    // closedir, so the recursion never holds more than one directory stream open.
    void walk(int fd)
    {
        const std::size_t folder = m_folders.size();
        m_folders.push_back(fd);
        // fdopendir takes the descriptor over, so it gets a copy and the list keeps the original.
        DIR *dir = ::fdopendir(::dup(fd));
        if (!dir) {
            fail("cannot list a folder");
        }
        std::vector<int> subfolders;
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            unsigned char type = entry->d_type;
            // Some file systems leave the type out of the directory entry, so it is asked for
            // separately. Symbolic links are not followed and match neither branch below, just as
            // when the entry reports them itself.
            if (type == DT_UNKNOWN) {
                struct stat status
                {
                };
                if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                    type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
                }
            }
            if (type == DT_DIR) {
                const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                // A subfolder that cannot be opened is passed over, unlike the root, whose failure
                // throws.
                if (child >= 0) {
                    subfolders.push_back(child);
                }
            } else if (type == DT_REG && isNoteName(name)) {
                // Copies the name, because the entry is only good until the next readdir.
                m_files.emplace_back(folder, name);
            }
        }
        ::closedir(dir);
        for (const int child : subfolders) {
            walk(child);
        }
    }

    std::vector<int> m_folders;
    std::vector<std::pair<std::size_t, std::string>> m_files;
};

// Runs work(index) for every index below `count` on `threads` threads, each taking the next
// index as it becomes free.
template<typename Work> void runOnThreads(std::size_t count, unsigned threads, Work work)
{
    // The post-increment hands each index to exactly one thread. Each worker stops on its first
    // index at or past `count`, so the counter ends above `count`. `work` is shared by reference
    // and must allow concurrent calls.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            work(index);
        }
    };
    // With 0 or 1 threads the work runs on the calling thread, without the cost of starting
    // another.
    if (threads <= 1) {
        worker();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back(worker);
    }
    // The workers refer to locals of this function, so they must have finished before it returns.
    for (std::thread &thread : pool) {
        thread.join();
    }
}

} // namespace

ReadFloor measureReadFloor(const std::string &root, unsigned threads)
{
    ReadFloor floor;
    const Clock::time_point start = Clock::now();
    // The listing happens in the constructor, so the time taken next is exactly the walk.
    const NoteFiles files(root);
    floor.listMs = millisecondsSince(start);
    std::atomic<std::uint64_t> bytes{0};
    runOnThreads(files.size(), threads, [&](std::size_t index) {
        // One buffer of 1 MiB per thread, allocated at the thread's first file and reused for its
        // later ones.
        thread_local std::vector<char> buffer(std::size_t(1) << 20);
        bytes += files.read(index, buffer);
    });
    floor.totalMs = millisecondsSince(start);
    floor.files = files.size();
    floor.bytes = bytes;
    return floor;
}

namespace {

// A buffer as long as the longest file, whose first bytes each file is written from.
std::vector<char> fillerFor(const std::vector<std::uint64_t> &sizes)
{
    std::uint64_t largest = 0;
    for (const std::uint64_t size : sizes) {
        largest = std::max(largest, size);
    }
    return std::vector<char>(std::size_t(largest), 'x');
}

int openFolder(const std::string &folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail("cannot open " + folder);
    }
    return dir;
}

// Tries an O_TMPFILE open, whose file disappears again on close. A failure for whatever reason
// counts as no support.
bool makesUnnamedFiles(int dir)
{
    const int probe = ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (probe < 0) {
        return false;
    }
    ::close(probe);
    return true;
}

// Needs `size` to be no larger than `bytes`, which fillerFor ensures. The loop goes on after a
// partial write, and a size of 0 writes nothing.
void writeWhole(int fd, const std::vector<char> &bytes, std::uint64_t size, const std::string &what)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, bytes.data() + written, std::size_t(size) - written);
        if (count <= 0) {
            fail("cannot write " + what);
        }
        written += std::size_t(count);
    }
}

// As the export links: by the descriptor itself where the system lets this process, else through /proc.
void linkUnnamed(int fd, int dir, const std::string &name)
{
    if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) {
        return;
    }
    // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the file behind
    // it. If the name is already taken, this second attempt fails as well and reports it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        fail("cannot link " + name);
    }
}

} // namespace

double measureWriteFloor(const std::string &folder, const std::vector<std::uint64_t> &sizes, unsigned threads,
                         Naming naming)
{
    // Fails if the folder exists, so the numbered names below start out unused. This and the
    // filler buffer come before the clock starts.
    if (::mkdir(folder.c_str(), 0777) != 0) {
        fail("cannot make " + folder);
    }
    const std::vector<char> bytes = fillerFor(sizes);

    const Clock::time_point start = Clock::now();
    const int dir = openFolder(folder);
    // The folder made above stays behind, empty, in this case.
    if (naming == Naming::LinkedWhenWritten && !makesUnnamedFiles(dir)) {
        ::close(dir);
        return -1.0;
    }
    runOnThreads(sizes.size(), threads, [&](std::size_t index) {
        const std::string name = std::to_string(index) + ".txt";
        const int fd = naming == Naming::AtCreate
                         ? ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                         : ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd < 0) {
            fail("cannot create " + name);
        }
        writeWhole(fd, bytes, sizes[index], name);
        if (naming == Naming::LinkedWhenWritten) {
            linkUnnamed(fd, dir, name);
        }
        // Checked because some file systems report a failed write only at close.
        if (::close(fd) != 0) {
            fail("cannot close " + name);
        }
    });
    ::close(dir);
    return millisecondsSince(start);
}

double measureDurableWriteFloor(const std::string &folder, const std::vector<std::uint64_t> &sizes, unsigned threads,
                                std::size_t batch)
{
    if (::mkdir(folder.c_str(), 0777) != 0) {
        fail("cannot make " + folder);
    }
    const std::vector<char> bytes = fillerFor(sizes);

    const Clock::time_point start = Clock::now();
    const int dir = openFolder(folder);
    if (!makesUnnamedFiles(dir)) {
        ::close(dir);
        return -1.0;
    }
    // One slot per file of a batch. Workers write to different elements, so no lock is needed. The
    // batch size also limits how many files are open at once, and must be at least 1 for the loop
    // to advance.
    std::vector<int> files(batch);
    for (std::size_t first = 0; first < sizes.size(); first += batch) {
        // The last batch may be shorter: 10 files in batches of 4 run as 4, 4 and 2.
        const std::size_t count = std::min(batch, sizes.size() - first);
        runOnThreads(count, threads, [&](std::size_t index) {
            const int fd = ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
            if (fd < 0) {
                fail("cannot create a file");
            }
            writeWhole(fd, bytes, sizes[first + index], "a file");
            files[index] = fd;
        });
        // One call writes back the contents of the whole batch. It comes before the links, so that
        // a name never appears for contents that have not been synced.
        if (::syncfs(dir) != 0) {
            fail("cannot sync " + folder);
        }
        for (std::size_t index = 0; index < count; ++index) {
            linkUnnamed(files[index], dir, std::to_string(first + index) + ".txt");
            ::close(files[index]);
        }
        // Makes the new names themselves durable, which the earlier syncfs could not cover.
        if (::fsync(dir) != 0) {
            fail("cannot sync " + folder);
        }
    }
    ::close(dir);
    return millisecondsSince(start);
}

bool dropCaches(std::string *reason)
{
    ::sync();
    // The sync comes first because the kernel drops only clean pages. Opening this file for
    // writing normally takes root.
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    // The reason is taken from errno before close, which could change it.
    if (fd < 0 || ::write(fd, "3\n", 2) != 2) {
        *reason = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    return true;
}

unsigned usableCores()
{
    // The affinity mask counts only the CPUs this process is allowed, for example 2 under "taskset
    // -c 0,1" on a larger machine. The fallback is raised to 1 because hardware_concurrency may
    // return 0.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return unsigned(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace quillmere::bench
