// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillmere::bench {

// What generateCorpus() wrote, so that the benchmark can check its results and set its floors
// without parsing the corpus itself.
struct CorpusStats
{
    // Note files written; the ignorable non-note files are not counted here.
    std::size_t files = 0;
    // Sum of the sizes of those note files on disk.
    std::uint64_t fileBytes = 0;
    // Sum over notes of the UTF-8 byte length of the string value of <title> plus that of <text>:
    // all character data at any depth, markup removed, entities decoded.
    std::uint64_t titleAndTextUtf8Bytes = 0;
    // Per note, in file-creation order: the UTF-8 byte length of the string value of <text>.
    std::vector<std::uint64_t> textSizes;
};

// Writes `count` Tomboy note files named "<guid>.note" below `dir` (created if needed): about 10% in
// nested subfolders, the rest directly in `dir`, plus two non-note files per started 1000 notes that a
// scan must skip. The same `count` and `seed` always give the same bytes. Files already in `dir` are
// left alone, so pass a fresh folder for the counts to describe the whole folder.
// Throws std::filesystem::filesystem_error or std::runtime_error when a folder or file cannot be written.
CorpusStats generateCorpus(const std::filesystem::path &dir, std::size_t count, std::uint32_t seed = 1);

} // namespace quillmere::bench
