// The loader's choice among the languages of a resource when no language is asked for.
#include "formats/LoaderSearch.h"

#include "pe/PeFormat.h"

// Picks one language for a type and name, trying the preferred ones in order, and FindAsLoader
// then fetches the resource under that choice. On false, `language` keeps the caller's value.
bool LoaderLanguage(const ResourceTree& tree, const ResourceKey& type, const ResourceKey& name,
                    std::uint16_t& language)
{
    const ResourceTree::Languages* languages = tree.FindLanguages(type, name);
    if (!languages || languages->empty()) return false;
    for (std::uint16_t preferred : {pe::LanguageNeutral, pe::LanguageEnglishUs})
        if (languages->count(preferred) != 0) {
            language = preferred;
            return true;
        }
    // The list was checked above to hold an entry, so begin() can be dereferenced.
    language = languages->begin()->first;
    return true;
}

const ResourceData* FindAsLoader(const ResourceTree& tree, const ResourceKey& type, const ResourceKey& name)
{
    std::uint16_t language = 0;
    return LoaderLanguage(tree, type, name, language) ? tree.Find(type, name, language) : nullptr;
}
