/*
 * Turns shader text into an IntShader through a table of builder hooks and keeps the result with
 * its shadow passes, its dependencies and the materials using it. Loading, new text and ReloadAll
 * go through Parse, which builds, and then PostParse, which finds the shadow passes; the order
 * matters because Parse clears those pointers. One error shader, made on demand, is shared by the
 * shaders whose own text gave nothing usable. It is recognised by its address, and it belongs to
 * the class, not to a single Shader.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/CameraStepHooks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Utilities/LogAssert.h"

// Draws a flat opaque magenta: (1,0,1,1) is full red and blue without green, and the combine uses
// that constant alone. Cull Off shows it on both sides of a surface.
const char* const kErrorShaderText =
    "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { "
    "constantColor (1,0,1,1) combine constant }}}\t \n}";

namespace
{
// All hooks start null, so each call below tests its hook first.
ShaderBuilderHooks gHooks = {};
Shader::LibraryCleanupFunc gLibraryCleanup = nullptr;
IntShader* gErrorShader = nullptr;
bool gErrorShaderTried = false;
// An id rather than a pointer: if the default shader is destroyed elsewhere, the lookup in
// GetDefault fails and a new one is made.
InstanceID gDefaultShaderID = 0;
} // namespace

void SetShaderBuilderHooks(const ShaderBuilderHooks& hooks)
{
    // Replaces the whole table. To change one hook, take the current table, edit the copy and set
    // it again.
    gHooks = hooks;
}

const ShaderBuilderHooks& GetShaderBuilderHooks()
{
    return gHooks;
}

// Can return null: before a parse hook is installed, or when the build gives nothing.
IntShader* Shader::GetErrorShader()
{
    // Tried once per run of the library: a builder installed later still gets its chance.
    if (gErrorShader == nullptr && !gErrorShaderTried && gHooks.parse != nullptr)
    {
        // Its pass needs the device's state objects: without a device it is tried again later.
        gErrorShaderTried = GetGraphicsDevice() != nullptr;
        // Runs on each attempt, so it can be called again if an earlier attempt without a device
        // built nothing.
        if (gHooks.initLibrary != nullptr)
            gHooks.initLibrary();
        ShaderDependencyIDs dependencies;
        std::string name;
        ShaderErrors errors;
        const std::string text(kErrorShaderText);
        gErrorShader = gHooks.parse(text.c_str(), text.size(), dependencies, false, name, errors);
        // Errors are reported only for the attempt made with a device; one made without it may
        // fail and is repeated.
        if (gErrorShaderTried && (errors.GetCount() != 0 || gErrorShader == nullptr))
            ErrorString("Default Shader has errors! Something is wrong.");
        if (gErrorShader != nullptr && gHooks.postParse != nullptr)
        {
            // The hook needs somewhere to write, but these results are dropped. Each Shader
            // standing on the error shader gets its own pair in PostParse.
            Pass* caster = nullptr;
            Pass* collector = nullptr;
            gHooks.postParse(gErrorShader, &caster, &collector);
        }
    }
    return gErrorShader;
}

Shader::Shader(MemoryLabel label)
    : TextAsset(label), m_ParsedShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr),
      m_Users(STLAllocator<Halvo::Material*>(kMemRenderer)), m_Dependencies(STLAllocator<PPtr<Shader>>(kMemRenderer)),
      m_ShaderIsBaked(false), m_NeedsParsing(false), m_ParseInProgress(false)
{
    // Gives the object something to draw with before PostLoad has parsed its text.
    m_ParsedShader = GetErrorShader();
}

Shader::~Shader()
{
    DestroyParsedShader();
}

void Shader::DestroyParsedShader()
{
    // The shared error shader is left alone, since other shaders may still point at it.
    if (m_ParsedShader != nullptr && m_ParsedShader != gErrorShader && gHooks.destroy != nullptr)
        gHooks.destroy(m_ParsedShader);
    m_ParsedShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

int Shader::GetClassID() const
{
    return CLASS_Shader;
}

// An empty script name, before the first parse or after one that found no name, falls back to the
// asset's name.
const char* Shader::GetName() const
{
    return m_ScriptName.empty() ? TextAsset::GetName() : m_ScriptName.c_str();
}

void Shader::PostLoad(int mode)
{
    TextAsset::PostLoad(mode);
    Parse(m_Script.data(), m_Script.size());
    PostParse();
}

void Shader::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Shader::SetScript(const ScriptString& text)
{
    SetShaderText(text);
}

// The new text is kept even when it does not build; false then tells the caller that the error
// shader is in use.
bool Shader::SetShaderText(const ScriptString& text)
{
    TextAsset::SetScriptText(text);
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    return m_ParsedShader != gErrorShader;
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the build, so that a lookup coming back to this shader does not start a
    // second parse of it.
    m_NeedsParsing = false;
    DestroyParsedShader();
    // A lookup that reaches this shader while it builds (a self "UsePass", a cycle through other shaders)
    // sees the error shader and the in-progress mark, never a destroyed or null shader.
    m_ParsedShader = GetErrorShader();
    if (gHooks.parse == nullptr)
        return;

    m_ParseInProgress = true;
    std::string name;
    ShaderErrors errors;
    // The hook gets the ids of the previous dependencies and may change the list. What it leaves
    // there replaces m_Dependencies, also when the build fails.
    ShaderDependencyIDs dependencies;
    dependencies.reserve(m_Dependencies.size());
    for (const PPtr<Shader>& dependency : m_Dependencies)
        dependencies.push_back(dependency.GetInstanceID());
    IntShader* built = gHooks.parse(text, length, dependencies, m_ShaderIsBaked, name, errors);
    m_ParseInProgress = false;
    m_Dependencies.clear();
    for (int32_t id : dependencies)
        m_Dependencies.push_back(PPtr<Shader>(id));
    // Stored before the failure paths because their messages quote it.
    m_ScriptName = name;

    if (built == nullptr)
    {
        // The parser's reasons go to the log: a script's shader text has no other way to say why it
        // draws with the error shader.
        for (const ShaderError& error : errors.GetErrors())
        {
            if (error.warning)
                continue;
            std::string message = "Shader error in '" + m_ScriptName.substr(0, 255) + "': " + error.message;
            if (error.line > 0)
                message += " at line " + std::to_string(error.line);
            ErrorStringObject(message, GetInstanceID());
        }
        ConsolePrintf("Unsupported: %s\n", m_ScriptName.c_str());
        return;
    }
    // A result without subshaders is destroyed here, as nothing else holds it yet, and the error
    // shader set earlier stays in place. Without the count hook the result is accepted unchecked.
    if (gHooks.subShaderCount != nullptr && gHooks.subShaderCount(built) == 0)
    {
        ErrorStringObject("No valid subshaders in '" + GetScriptName().substr(0, 255) + "'.shader", GetInstanceID());
        if (gHooks.destroy != nullptr)
            gHooks.destroy(built);
        return;
    }
    // Nothing has to be freed first: the old shader went at the start, and the one being replaced
    // is the shared error shader.
    m_ParsedShader = built;
}

// Runs for the error shader too, so a shader that failed to build takes its shadow passes from
// there.
void Shader::PostParse()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    if (m_ParsedShader != nullptr && gHooks.postParse != nullptr)
        gHooks.postParse(m_ParsedShader, &m_ShadowCasterPass, &m_ShadowCollectorPass);
}

// Lets go of the error shader without destroying it. The text and name remain, and the mark makes
// the next parser lookup or ReloadAll build the shader again.
void Shader::DropErrorShaderUse()
{
    if (m_ParsedShader != gErrorShader)
        return;
    m_ParsedShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    m_NeedsParsing = true;
}

bool Shader::IsSupported() const
{
    return m_ParsedShader != gErrorShader;
}

// Null and repeated materials are ignored, so a single RemoveUser undoes any number of AddUser
// calls.
void Shader::AddUser(Halvo::Material* material)
{
    if (material != nullptr && std::find(m_Users.begin(), m_Users.end(), material) == m_Users.end())
        m_Users.push_back(material);
}

void Shader::RemoveUser(Halvo::Material* material)
{
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), material), m_Users.end());
}

Shader* Shader::GetDefault()
{
    Shader* shader = gDefaultShaderID != 0 ? DynamicObjectCast<Shader>(Object::FindObjectByID(gDefaultShaderID))
                                           : nullptr;
    if (shader == nullptr)
    {
        shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        // The same 13 that FindShaderExact tests, so under a shared name this shader would not
        // replace an earlier candidate.
        shader->SetHideFlags(13);
        gDefaultShaderID = shader->GetInstanceID();
    }
    // No text is set or parsed for a new default shader: it draws with the error shader its
    // constructor took.
    return shader;
}

// Works in two passes. Every shader is dropped and marked before the first is rebuilt, so a build
// that looks up another shader parses it afresh instead of reading its old form.
void Shader::ReloadAll()
{
    dynamic_array<Object*> objects(kMemRenderer);
    Object::FindObjectsOfType(CLASS_Shader, &objects, false);
    for (Object* object : objects)
    {
        Shader* shader = static_cast<Shader*>(object);
        shader->DestroyParsedShader();
        shader->m_NeedsParsing = true;
    }
    for (Object* object : objects)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->GetInstanceID() == gDefaultShaderID)
        {
            // The default shader has no text of its own to build, so it goes straight back to the
            // error shader.
            shader->m_ParsedShader = GetErrorShader();
            shader->m_NeedsParsing = false;
            continue;
        }
        // A lookup from an earlier shader's build may have parsed this one already.
        if (!shader->m_NeedsParsing)
            continue;
        shader->Parse(shader->m_Script.data(), shader->m_Script.size());
        shader->PostParse();
    }
}

void Shader::SetLibraryCleanupFunc(LibraryCleanupFunc func)
{
    gLibraryCleanup = func;
}

void Shader::InitializeClass()
{
    // Starts from the current hooks, so those installed by others are kept.
    CameraStepHooks hooks = GetCameraStepHooks();
    hooks.findShader = &FindSupportedShader;
    SetCameraStepHooks(hooks);
}

// The default shader must go while gErrorShader is still set: its destructor compares against that
// pointer, and with it cleared would destroy the shared shader itself, before or after the class
// does.
void Shader::CleanupClass()
{
    // The default shader is made on demand by whoever needs one (materials without a shader); it goes with
    // the class, as nothing else owns it.
    if (gDefaultShaderID != 0)
    {
        if (Shader* shader = DynamicObjectCast<Shader>(Object::FindLoadedObjectByID(gDefaultShaderID)))
            DestroySingleObject(shader);
    }
    if (gErrorShader != nullptr && gHooks.destroy != nullptr)
        gHooks.destroy(gErrorShader);
    gErrorShader = nullptr;
    // Lets the next run of the library build its error shader again.
    gErrorShaderTried = false;
    gDefaultShaderID = 0;
    // Comes after the destroy hook has run, as that may still need the library. The hook has
    // precedence, and just one of the two cleanups is called.
    if (gHooks.cleanupLibrary != nullptr)
        gHooks.cleanupLibrary();
    else if (gLibraryCleanup != nullptr)
        gLibraryCleanup();
    ShaderKeyword::Cleanup();
}

void RegisterClass_Shader()
{
    if (Object::ClassIDToRecord(CLASS_TextAsset) == nullptr)
        RegisterClass_TextAsset();
    Object::RegisterClass(CLASS_Shader, CLASS_TextAsset, "Shader", static_cast<int>(sizeof(Shader)),
                          &ProduceObject<Shader>, false);
}
