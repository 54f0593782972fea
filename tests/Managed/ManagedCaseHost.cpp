// Runs the cases of one managed fixture class inside the engine: the script-behaviour world (engine
// assembly, the full internal-call table, game objects, time and delayed-call managers) with the runner
// assembly and the fixture assembly loaded as script assemblies. The class comes from the environment:
//   HALVO_CASE_ASSEMBLY  the fixture assembly's path
//   HALVO_CASE_CLASS     the fixture class's name (or full name)
//   HALVO_CASE_GAME_ASSEMBLIES  game assemblies (paths, separated by ':') loaded before the fixture
// Each behaviour class of the game assemblies and of the fixture gets a script asset, so AddComponent
// finds it as in the player.
// The runner's report goes to standard output; the case fails when a managed case failed.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"
#include "tests/Managed/ParticleHostServices.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Input/InputManager.h"
#include "tests/Managed/FontHostServices.h"
#include "tests/Managed/GUIHostServices.h"
#include "tests/Managed/GUIPassHostServices.h"
#include "tests/Managed/GameHostServices.h"
#include "tests/Managed/ScreenHostServices.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
ManagedCaseHost* gHost = nullptr;

void HostFrame()
{
    if (gHost != nullptr)
        gHost->RunFrame();
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The file name without its extension: the assembly's name.
std::string AssemblyNameOf(const std::string& path)
{
    std::string name = GetLastPathNameComponent(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
std::vector<std::string> SplitPaths(const std::string& text)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}
} // namespace

void ManagedCaseHost::SetUp()
{
    m_FixturePath = Environment("HALVO_CASE_ASSEMBLY");
    // The runner at index 2, the game assemblies after it (what the fixture references is loaded first),
    // the fixture last (none when the environment names none).
    m_ScriptAssemblies = {ScriptingTestRuntime::FixtureAssemblyPath("HalvoCaseRunner.dll")};
    m_GameAssemblyCount = 0;
    for (const std::string& path : SplitPaths(Environment("HALVO_CASE_GAME_ASSEMBLIES")))
    {
        m_ScriptAssemblies.push_back(path);
        ++m_GameAssemblyCount;
    }
    if (!m_FixturePath.empty())
        m_ScriptAssemblies.push_back(m_FixturePath);
    // Meshes, mesh filters and renderers for the renderer cases.
    RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                         {CLASS_Mesh, &RegisterClass_Mesh},
                         {CLASS_MeshFilter, &RegisterClass_MeshFilter},
                         {CLASS_Renderer, &RegisterClass_Renderer},
                         {CLASS_MeshRenderer, &RegisterClass_MeshRenderer},
                         {CLASS_Motion, &RegisterClass_Motion},
                         {CLASS_AnimationClip, &RegisterClass_AnimationClip, &AnimationClip::InitializeClass},
                         {CLASS_Animation, &RegisterClass_Animation, &Animation::InitializeClass}});
    // The legacy particle components for the particle cases.
    RegisterTestClasses({&RegisterClass_EllipsoidParticleEmitter, &RegisterClass_ParticleAnimator});
    // Fonts and their textures for the font cases: their wrapper classes are mapped at start.
    RegisterTestClasses({&RegisterClass_Texture2D, &RegisterClass_Font});
    // An input manager for the GUI cases that compose text (made by the case that needs one).
    RegisterTestClasses({{CLASS_InputManager, &RegisterClass_InputManager}});
    ScriptBehaviourTest::SetUp();
    if (HasFatalFailure())
        return;
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterAllScriptingInternalCalls();
        mono_add_internal_call("HalvoCases.Host::Frame", reinterpret_cast<void*>(&HostFrame));
        RegisterHostServices();
        RegisterScreenHostServices();
        RegisterFontHostServices();
        RegisterParticleHostServices();
        RegisterGUIHostServices();
        RegisterGUIPassHostServices();
        RegisterGameHostServices();
        RegisterFrameStepperCalls();
    }
    gHost = this;
    RegisterGameScripts();
    StartFrameStepper(*this);
}

void ManagedCaseHost::RegisterGameScripts()
{
    MonoClass* behaviour = m_Mono->FindEngineClass("MonoBehaviour", true);
    // The game assemblies from index 3 on, then the fixture's own behaviours.
    const int last = 2 + static_cast<int>(m_ScriptAssemblies.size());
    for (int index = 3; index < last; ++index)
    {
        MonoImage* image = m_Mono->GetAssemblyImage(index);
        ASSERT_NE(image, nullptr) << "the assembly " << m_ScriptAssemblies[static_cast<size_t>(index - 2)]
                                  << " did not load";
        const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Row 1 is the module's pseudo-class.
        for (int row = 1; row < rows; ++row)
        {
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | static_cast<uint32_t>(row + 1));
            if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0 ||
                std::strchr(mono_class_get_name(klass), '`') != nullptr ||
                !mono_class_is_subclass_of(klass, behaviour, false))
                continue;
            MakeScriptOfClass(klass, mono_class_get_name(klass));
        }
    }
}

void ManagedCaseHost::TearDown()
{
    StopFrameStepper();
    gHost = nullptr;
    StopGUIPassHostServices();
    StopGUIHostServices();
    DestroyHostFonts();
    StopHostServices();
    StopGameHostServices();
    ScriptBehaviourTest::TearDown();
}

void ManagedCaseHost::RunFrame()
{
    HostFrameScope scope;
    Frame();
}

Object* ManagedCaseHost::MakeScriptFor(MonoClass* klass)
{
    return MakeScriptOfClass(klass, mono_class_get_name(klass));
}

Object* MakeCaseHostScript(MonoClass* klass)
{
    return gHost != nullptr ? gHost->MakeScriptFor(klass) : nullptr;
}

size_t ManagedCaseHost::LogEntryCount() const
{
    return Logged().size();
}

SteppedLogEntry ManagedCaseHost::LogEntryAt(size_t index) const
{
    const ScriptLogEntry& entry = Logged()[index];
    return SteppedLogEntry{entry.message, static_cast<int>(LogTypeFromMode(entry.mode))};
}

int ManagedCaseHost::RunFixtureClass(const std::string& className, std::string* report)
{
    MonoImage* runner = m_Mono->GetAssemblyImage(2);
    MonoClass* klass = runner != nullptr ? mono_class_from_name(runner, "HalvoCases", "CaseRunner") : nullptr;
    MonoMethod* run = klass != nullptr ? mono_class_get_method_from_name(klass, "Run", 2) : nullptr;
    MonoMethod* failed =
        klass != nullptr ? mono_class_get_method_from_name(klass, "FailedCount", 0) : nullptr;
    if (run == nullptr || failed == nullptr)
    {
        *report = "The runner assembly HalvoCaseRunner.dll did not load\n";
        return -1;
    }
    MonoDomain* domain = mono_domain_get();
    void* args[] = {mono_string_new(domain, AssemblyNameOf(m_FixturePath).c_str()),
                    mono_string_new(domain, className.c_str())};
    MonoObject* exception = nullptr;
    MonoObject* text = mono_runtime_invoke(run, nullptr, args, &exception);
    if (exception != nullptr || text == nullptr)
    {
        *report =
            "The runner failed: " + ScriptingTestRuntime::ClassFullName(mono_object_get_class(exception)) +
            ": " + ScriptingTestRuntime::ExceptionMessage(exception) + "\n";
        return -1;
    }
    *report = ScriptingStringToUTF8Lossy(reinterpret_cast<MonoString*>(text));
    MonoObject* count = mono_runtime_invoke(failed, nullptr, nullptr, &exception);
    return exception == nullptr && count != nullptr ? *static_cast<int*>(mono_object_unbox(count)) : -1;
}

void ManagedCaseHost::RunFixtureClassOfTheEnvironment()
{
    const std::string className = Environment("HALVO_CASE_CLASS");
    ASSERT_FALSE(m_FixturePath.empty() || className.empty())
        << "name the fixture with HALVO_CASE_ASSEMBLY (its path) and HALVO_CASE_CLASS (a class in it)";
    std::string report;
    const int failed = RunFixtureClass(className, &report);
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    EXPECT_EQ(0, failed) << className << " has failing cases (above)";
}

TEST_F(ManagedCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
