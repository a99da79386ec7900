// SPDX-License-Identifier: MIT
#pragma once

#include "generate_corpus.h"

#include <filesystem>

namespace quillmere::bench {

// A generated corpus kept below `cacheRoot` for later runs, keyed by its size and by the
// generator's version, so that a changed generator never serves an old corpus.
struct CachedCorpus
{
    std::filesystem::path notes;
    CorpusStats stats;
    bool generated = false; // false when it came from the cache
};

CachedCorpus cachedCorpus(const std::filesystem::path &cacheRoot, std::size_t count);

} // namespace quillmere::bench
