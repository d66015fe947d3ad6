// The loader's choice among the languages of a resource when no language is asked for.
#pragma once

#include <cstdint>

#include "pe/ResourceTree.h"

// Neutral (0), then 1033, then the first language; false when there is no such resource.
bool LoaderLanguage(const ResourceTree& tree, const ResourceKey& type, const ResourceKey& name,
                    std::uint16_t& language);
// The resource in that language; null when there is none.
const ResourceData* FindAsLoader(const ResourceTree& tree, const ResourceKey& type, const ResourceKey& name);
