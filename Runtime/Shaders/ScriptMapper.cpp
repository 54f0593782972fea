/*
 * Keeps shader names in two maps: m_Shaders, keyed by shader reference, is the one that is stored
 * and edited, and m_ShadersByName is an index derived from it that holds instance ids. Loading,
 * adding and removing change the first map and then rebuild the second, so lookups see current
 * names. FindShader searches the index for the given name, then for its replacement in a fixed
 * rename table. FindShaderForParser builds on that for shaders that refer to other shaders: it
 * parses a dropped target first and records it in the caller's dependency list.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Tested as a whole mask: 13 is 8 + 4 + 1, so flags of 13 or 15 match while 12 does not.
const int kHiddenDontSave = 13;

struct RenamedShader
{
    const char* oldName;
    const char* newName;
};

// Matching is exact, so the leading spaces of some old names count. A lookup takes one step
// through the table: an entry must give the final name, as "Lightmapped/Glossy" does by going
// straight to the "Legacy Shaders/" name.
const RenamedShader kRenamedShaders[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// One stored entry: "first" the shader, "second" its name.
struct ShaderNamePair
{
    PPtr<Shader> first;
    ScriptMapper::ShaderName second;

    ShaderNamePair() : second(STLAllocator<char>(kMemRenderer)) {}

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // This order is the stored order, so swapping the two transfers would change the data
        // layout.
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        // Strings do not align themselves.
        transfer.Align();
    }
};

// The map travels as a vector of pairs because the keys of a std::map are const, while a read or a
// remap has to write the references in place.
struct ShaderNameMapField
{
    typedef std::vector<ShaderNamePair, STLAllocator<ShaderNamePair>> Pairs;

    ShaderNameMapField() : pairs(STLAllocator<ShaderNamePair>(kMemRenderer)) {}

    Pairs pairs;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs);
    }
};

// "NameToObjectMap" holding "m_ObjectToName".
struct NameToObjectMapField
{
    ShaderNameMapField objectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(objectToName, "m_ObjectToName");
    }
};

// GetName gives the asset's name until a parse has supplied one from the text, so the answer for a
// shader can change once it is parsed. wanted must not be null; renamed may be.
bool NameMatches(const Shader& shader, const char* wanted, const char* renamed)
{
    const char* name = shader.GetName();
    return std::strcmp(name, wanted) == 0 || (renamed != nullptr && std::strcmp(name, renamed) == 0);
}

// Parses a shader that was dropped, and refuses one that is being built.
bool PrepareForParser(Shader& shader)
{
    // Tested before NeedsParsing because Parse clears that mark before it builds: a shader in
    // mid-build would otherwise pass as ready.
    if (shader.IsParseInProgress())
    {
        ErrorString("Shader '" + std::string(shader.GetName()) +
                    "' is used while it is being built (a UsePass or Fallback cycle)");
        return false;
    }
    if (shader.NeedsParsing())
    {
        shader.Parse(shader.GetScript().data(), shader.GetScript().size());
        shader.PostParse();
    }
    // Also reached when the parse failed; the shader then stands on the error shader and is still
    // handed to the caller.
    return true;
}
} // namespace

ScriptMapper::ScriptMapper(MemoryLabel label)
    : GlobalGameManager(label),
      m_Shaders(PPtrLess(), STLAllocator<std::pair<const PPtr<Shader>, ShaderName>>(kMemRenderer)),
      m_ShadersByName(std::less<ShaderName>(), STLAllocator<std::pair<const ShaderName, InstanceID>>(kMemRenderer))
{
}

int ScriptMapper::GetClassID() const
{
    return CLASS_ScriptMapper;
}

bool ScriptMapper::IsLeafForGarbageCollection() const
{
    return true;
}

// Works through a temporary field rather than on the map itself. A write runs just the first block
// and a read just the last; a pass that is neither runs both, so the current references go out and
// come back changed.
template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    NameToObjectMapField field;
    if (!TransferFunction::IsReading())
    {
        // The pairs follow the map's order, ascending by instance id.
        field.objectToName.pairs.resize(m_Shaders.size());
        size_t i = 0;
        for (NamesByShader::const_iterator it = m_Shaders.begin(); it != m_Shaders.end(); ++it, ++i)
        {
            field.objectToName.pairs[i].first = it->first;
            field.objectToName.pairs[i].second = it->second;
        }
    }
    transfer.Transfer(field, "m_Shaders");
    // Reads fill the map; the remap pass may have changed the ids.
    if (!TransferFunction::IsWriting())
    {
        // The references are the keys, so the map is refilled instead of patched. If two pairs
        // arrive with the same reference, the later name stays.
        m_Shaders.clear();
        for (const ShaderNamePair& pair : field.objectToName.pairs)
            m_Shaders[pair.first] = pair.second;
        RebuildShadersByName();
    }
}

void ScriptMapper::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ScriptMapper::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ScriptMapper::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void ScriptMapper::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// Equal names keep their insertion order in a multimap, so shaders sharing a name stand by
// ascending instance id, which FindShaderExact relies on. Every change rebuilds the whole index:
// adding 100 shaders one by one to an empty mapper inserts 1 + 2 + ... + 100 = 5050 entries.
void ScriptMapper::RebuildShadersByName()
{
    m_ShadersByName.clear();
    for (NamesByShader::const_iterator it = m_Shaders.begin(); it != m_Shaders.end(); ++it)
        m_ShadersByName.insert(std::make_pair(it->second, it->first.GetInstanceID()));
}

void ScriptMapper::AddShader(Shader* shader, const char* name)
{
    if (shader == nullptr)
        return;
    // Assignment through the key renames a shader that is already listed. A null name is stored as
    // an empty one.
    m_Shaders[PPtr<Shader>(shader)] = ShaderName(name != nullptr ? name : "", STLAllocator<char>(kMemRenderer));
    RebuildShadersByName();
}

// Removing a shader that is not listed leaves both maps with the same contents.
void ScriptMapper::RemoveShader(Shader* shader)
{
    m_Shaders.erase(PPtr<Shader>(shader));
    RebuildShadersByName();
}

// name must not be null, since a string is built from it; FindShader checks that first.
Shader* ScriptMapper::FindShaderExact(const char* name)
{
    const ShaderName key(name, STLAllocator<char>(kMemRenderer));
    Shader* candidate = nullptr;
    const std::pair<ShadersByName::const_iterator, ShadersByName::const_iterator> range = m_ShadersByName.equal_range(key);
    for (ShadersByName::const_iterator it = range.first; it != range.second; ++it)
    {
        // The index holds ids, not pointers, so an entry whose shader no longer resolves is
        // skipped here instead of being followed.
        Shader* shader = PPtr<Shader>(it->second).Get();
        if (shader == nullptr)
            continue;
        // Example: ids 10, 20 and 30 share a name, with hide flags 0, 13 and 0. 10 becomes the
        // candidate, 20 is passed over and 30 replaces 10. If all three had 13, the first would
        // stay.
        if (candidate == nullptr || (shader->GetHideFlags() & kHiddenDontSave) != kHiddenDontSave)
            candidate = shader;
    }
    return candidate;
}

Shader* ScriptMapper::FindShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The name as given goes first, so a shader that really bears an old name wins over its
    // replacement. "Alpha/Glossy" is looked up as such and only then as "Transparent/Specular".
    if (Shader* shader = FindShaderExact(name))
        return shader;
    const char* renamed = GetRenamedShaderName(name);
    return renamed != nullptr ? FindShaderExact(renamed) : nullptr;
}

// The result points at a literal of the table, so it stays valid and must not be freed. Null also
// comes back for a name that is already the new one.
const char* GetRenamedShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const RenamedShader& entry : kRenamedShaders)
    {
        if (std::strcmp(entry.oldName, name) == 0)
            return entry.newName;
    }
    return nullptr;
}

Shader* FindShaderForParser(const char* name, ShaderDependencyIDs& dependencies, bool searchDependencies)
{
    if (name == nullptr)
        return nullptr;
    if (searchDependencies)
    {
        const char* renamed = GetRenamedShaderName(name);
        for (size_t i = 0; i < dependencies.size(); ++i)
        {
            Shader* shader = PPtr<Shader>(dependencies[i]).Get();
            if (shader == nullptr)
                continue;
            // A shader waiting for its parse may not show its final name yet, so a mismatch rules
            // it out only when it is already parsed.
            if (!NameMatches(*shader, name, renamed) && !shader->NeedsParsing())
                continue;
            if (!PrepareForParser(*shader))
                return nullptr;
            // Compared again because the parse may have changed the name.
            if (NameMatches(*shader, name, renamed))
                return shader;
        }
        return nullptr;
    }

    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr || !PrepareForParser(*shader))
        return nullptr;
    const InstanceID id = shader->GetInstanceID();
    bool listed = false;
    // Keeps an id from being appended twice when the text names the same shader more than once.
    for (size_t i = 0; i < dependencies.size() && !listed; ++i)
        listed = dependencies[i] == id;
    if (!listed)
        dependencies.push_back(id);
    return shader;
}

// Takes the mapper's answer as it stands, old names included, and does not parse a dropped shader.
Shader* FindSupportedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void RegisterClass_ScriptMapper()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_ScriptMapper, CLASS_GlobalGameManager, "ScriptMapper",
                          static_cast<int>(sizeof(ScriptMapper)), &ProduceObject<ScriptMapper>, false);
}
