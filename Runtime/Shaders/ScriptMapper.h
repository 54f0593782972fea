#pragma once
// The script mapper (class 94, global manager slot 4): the names of every shader of the build, and the
// lookup of shaders by name with the table of old shader names. The parser finds the shaders that
// "UsePass", "Fallback" and dependencies name through FindShaderForParser.
//
// Threading: main thread only. Returned shaders stay valid until they are destroyed or unloaded.

#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/Shader.h"

class ScriptMapper : public GlobalGameManager
{
public:
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char>> ShaderName;
    struct PPtrLess
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    typedef std::map<PPtr<Shader>, ShaderName, PPtrLess, STLAllocator<std::pair<const PPtr<Shader>, ShaderName>>>
        NamesByShader;
    typedef std::multimap<ShaderName, InstanceID, std::less<ShaderName>,
                          STLAllocator<std::pair<const ShaderName, InstanceID>>>
        ShadersByName;

    explicit ScriptMapper(MemoryLabel label);

    int GetClassID() const override;
    // Its shader references keep every shader of the build; the collection takes them as roots.
    bool IsLeafForGarbageCollection() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Registers (or renames) a shader under a name.
    void AddShader(Shader* shader, const char* name);
    void RemoveShader(Shader* shader);
    const NamesByShader& GetShaders() const { return m_Shaders; }

    // Among the shaders under the name, a later one replaces the earlier candidate unless its hide flags
    // hold all of 13; then the old name of the rename table. Null when none.
    Shader* FindShader(const char* name);

    // "m_Shaders" ("NameToObjectMap") holding "m_ObjectToName", a map of (PPtr<Shader>, string) pairs.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_ScriptMapper; }
    static const char* GetClassStringStatic() { return "ScriptMapper"; }

private:
    Shader* FindShaderExact(const char* name);
    void RebuildShadersByName();

    NamesByShader m_Shaders;
    ShadersByName m_ShadersByName;
};

// The used name for an old shader name of the rename table, or null.
const char* GetRenamedShaderName(const char* name);

// The parser's lookup for "UsePass", "Fallback" and dependencies. With searchDependencies only the
// shaders of the list answer (by name or by the renamed name); otherwise the script mapper's, and the
// shader found is appended to the list. A shader that needs parsing is parsed first. A shader that is
// being built answers null with an error, so a cycle of lookups ends instead of reading the shader that
// is being replaced.
Shader* FindShaderForParser(const char* name, ShaderDependencyIDs& dependencies, bool searchDependencies);

// The shader of the name when it is supported on this device, else null (the camera's hook).
Shader* FindSupportedShader(const char* name);

// Registers GlobalGameManager first when it is missing.
void RegisterClass_ScriptMapper();
