// SPDX-License-Identifier: MIT
#include "corpus_cache.h"

#include <fstream>
#include <string>

namespace quillmere::bench {

namespace {

// Written last, so a corpus whose generation was cut short has none and is made again.
constexpr const char *statsName = "stats.txt";

// Reads what writeStats wrote: three totals and a count on the first line, then that many sizes. A
// missing or short file gives false, perhaps with `stats` partly filled; cachedCorpus then
// overwrites it.
bool readStats(const std::filesystem::path &path, CorpusStats &stats)
{
    std::ifstream in(path);
    std::size_t sizes = 0;
    if (!(in >> stats.files >> stats.fileBytes >> stats.titleAndTextUtf8Bytes >> sizes)) {
        return false;
    }
    stats.textSizes.resize(sizes);
    for (std::uint64_t &size : stats.textSizes) {
        if (!(in >> size)) {
            return false;
        }
    }
    return true;
}

void writeStats(const std::filesystem::path &path, const CorpusStats &stats)
{
    const std::filesystem::path partial = path.string() + ".partial";
    {
        // The inner scope closes the stream, and so flushes it, before the rename puts the file
        // under its final name.
        std::ofstream out(partial);
        out << stats.files << ' ' << stats.fileBytes << ' ' << stats.titleAndTextUtf8Bytes << ' '
            << stats.textSizes.size() << '\n';
        for (const std::uint64_t size : stats.textSizes) {
            out << size << '\n';
        }
    }
    std::filesystem::rename(partial, path);
}

} // namespace

CachedCorpus cachedCorpus(const std::filesystem::path &cacheRoot, std::size_t count)
{
    const std::filesystem::path folder = cacheRoot / (std::to_string(count) + "-" + QUILLMERE_CORPUS_VERSION);
    CachedCorpus corpus{folder / "notes", {}, false};
    // The stats file alone decides a hit; the notes themselves are not looked at.
    if (readStats(folder / statsName, corpus.stats)) {
        return corpus;
    }
    // Corpora of this size from other versions of the generator are of no further use.
    const std::string prefix = std::to_string(count) + "-";
    if (std::filesystem::exists(cacheRoot)) {
        for (const auto &entry : std::filesystem::directory_iterator(cacheRoot)) {
            // True when the name starts with the prefix. The dash keeps "100-" from matching
            // "1000-...". An unfinished folder of the current version matches too and is cleared
            // before generating.
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }
    // Also creates the parent folder that writeStats needs.
    corpus.stats = generateCorpus(corpus.notes, count);
    writeStats(folder / statsName, corpus.stats);
    corpus.generated = true;
    return corpus;
}

} // namespace quillmere::bench
