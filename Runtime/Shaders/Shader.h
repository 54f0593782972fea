#pragma once
// The shader asset (class 48): its description text is kept by the TextAsset base; parsing it gives the
// runtime IntShader. A text that yields no usable IntShader leaves the shader on the shared error shader
// (opaque magenta, no culling), so every material always has passes to draw with.
//
// This class sits in the runtime library, below the shader language: the parser and the runtime model
// reach it through ShaderBuilderHooks, which the shader building layer installs
// (InstallShaderBuilder). Without them no text is parsed and every shader stays on the error shader
// (null when it could not be made either).
//
// Threading: main thread only. The parsed shader pointer is valid until the text is set again,
// Shader::ReloadAll runs or the asset is destroyed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/PersistentPointer.h"

class IntShader;
class Pass;
class ShaderErrors;
struct ChannelAssignments;
namespace Glazework
{
class PropertySheet;
}
namespace Halvo
{
class Material;
}

class Shader;
typedef std::vector<PPtr<Shader>, STLAllocator<PPtr<Shader>>> ShaderDependencies;
// The same list as the parser takes it: instance ids.
typedef std::vector<int32_t> ShaderDependencyIDs;

// How the runtime library reaches the parser and the runtime shader model above it.
struct ShaderBuilderHooks
{
    // Starts the shader library (global sheet, default environments); before the error shader parses.
    void (*initLibrary)();
    // Shuts the shader library down (registries, global sheet); at engine shutdown.
    void (*cleanupLibrary)();
    // Parses and builds the text with the current device's renderer; null when it gives no shader. The
    // parsed name goes to outName (empty when the text did not parse); messages go to errors.
    IntShader* (*parse)(const char* text, size_t length, ShaderDependencyIDs& dependencies, bool searchDependencies,
                        std::string& outName, ShaderErrors& errors);
    void (*destroy)(IntShader* shader);
    // IntShader::PostParse, then the first passes of light-mode kinds 8 and 9 (or null).
    void (*postParse)(IntShader* shader, Pass** shadowCaster, Pass** shadowCollector);
    int (*subShaderCount)(const IntShader* shader);
};
void SetShaderBuilderHooks(const ShaderBuilderHooks& hooks);
const ShaderBuilderHooks& GetShaderBuilderHooks();

// The 150-character text of the error shader.
extern const char* const kErrorShaderText;

class Shader : public TextAsset
{
public:
    explicit Shader(MemoryLabel label);
    ~Shader() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    // The name the text gives; the object's name while the text has not been parsed.
    const char* GetName() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void SetScript(const ScriptString& text) override;

    // Stores and parses the text; true when it gave a shader of its own (not the error shader).
    bool SetShaderText(const ScriptString& text);
    // Drops the current parsed shader and parses the stored text. While it builds, the shader points at
    // the error shader and is marked in progress, so "UsePass" or "Fallback" lookups that come back to it
    // fail instead of reading a shader that is being replaced.
    void Parse(const char* text, size_t length);
    void PostParse();
    // When the shader uses the error shader: drops it and marks the shader for parsing.
    void DropErrorShaderUse();

    bool IsSupported() const;

    // Drawing with the parsed shader. The channels to draw with, or null (a grab pass, or no such pass).
    const ChannelAssignments* ApplyPass(int subShaderIndex, int passIndex, const Glazework::PropertySheet* sheet);
    // Null when the shader has no such pass.
    const ChannelAssignments* ApplyShadowCasterPass(const Glazework::PropertySheet* sheet);
    const ChannelAssignments* ApplyShadowCollectorPass(const Glazework::PropertySheet* sheet);
    // A new sheet of the declared defaults, owned by the caller (one reference); null without a shader.
    Glazework::PropertySheet* CreatePropertySheet() const;
    bool IsParseInProgress() const { return m_ParseInProgress; }
    bool NeedsParsing() const { return m_NeedsParsing; }
    const std::string& GetScriptName() const { return m_ScriptName; }
    // Null only between ReloadAll's drop and re-parse, or when no error shader could be made.
    IntShader* GetParsedShader() const { return m_ParsedShader; }
    // The subshader this device draws with; 0 without a parsed shader.
    int GetActiveSubShaderIndex() const;
    Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }

    ShaderDependencies& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // Materials built from this shader; a material removes itself before it goes away.
    void AddUser(Halvo::Material* material);
    void RemoveUser(Halvo::Material* material);
    size_t GetUserCount() const { return m_Users.size(); }

    // The shared error IntShader; made on first use. Never owned by a shader.
    static IntShader* GetErrorShader();
    // Hidden, not saved (hide flags 13), empty name, on the error shader; made on first call.
    static Shader* GetDefault();
    // After the device released its resources: every shader drops its parsed shader, then every shader but
    // the default one parses its text again.
    static void ReloadAll();
    // Class start-up: the cameras set keywords in the global keyword set and find shaders through the
    // script mapper.
    // Class start-up: cameras find shaders through the script mapper.
    static void InitializeClass();
    // Engine shutdown: destroys the error shader and shuts the shader library down.
    static void CleanupClass();

    // Kept for the shader library, which registers its own clean-up on first use.
    typedef void (*LibraryCleanupFunc)();
    static void SetLibraryCleanupFunc(LibraryCleanupFunc func);

    // After TextAsset's fields: m_Dependencies (vector of PPtr<Shader>), then m_ShaderIsBaked and an
    // alignment to 4 bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Shader; }
    static const char* GetClassStringStatic() { return "Shader"; }

private:
    typedef std::vector<Halvo::Material*, STLAllocator<Halvo::Material*>> Users;

    void DestroyParsedShader();

    IntShader* m_ParsedShader;
    Pass* m_ShadowCasterPass;
    Pass* m_ShadowCollectorPass;
    Users m_Users;
    std::string m_ScriptName;
    ShaderDependencies m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
    bool m_ParseInProgress;
};

template <class TransferFunction> inline void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

// Registers TextAsset first when it is missing.
void RegisterClass_Shader();
