/*
 * Runs a scripted behaviour inside the player and turns its calls into pointer input, screenshots
 * and a quit request. StartPlayerDrive resolves the assembly, checks the class, registers the
 * native calls and adds the component to a kept object. From then on the script's pointer calls
 * fill a queue, which DeliverPlayerDriveEvents empties into the platform's pointer path. The state
 * is file-level, so a process has one drive, and its finished flag and counts are not reset by
 * another start.
 */
#include "Classes/PlayerDrive.h"

#include <cstdio>
#include <limits.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/PlatformFolders.h"
#include "PlatformDependent/Linux/iPhonePlayer/PointerTouch.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kDriveFile = "Classes/PlayerDrive";

enum PointerEventKind
{
    kPointerPress,
    kPointerMove,
    kPointerRelease,
};

struct PointerEvent
{
    PointerEventKind kind;
    float x;
    float y;
};

// Waiting events are already in view coordinates, with y counted from the top.
std::vector<PointerEvent> s_Events;
std::string s_Name;
bool s_Started = false;
bool s_Finished = false;
int s_Failed = 0;
int s_Screenshots = 0;

void DriveError(const std::string& message, int line)
{
    LogMessageString(message, 0, kDriveFile, line, kLogModeError, 0);
}

// Script screen points have their origin at the bottom left; the pointer path takes view points from the top
// left. The player's view is the layer's size, so only y turns.
void Queue(PointerEventKind kind, float x, float y)
{
    float height = 0.0f;
    if (const ScreenManager* screen = GetScreenManager())
        height = static_cast<float>(screen->GetHeight());
    // With a view height of 480, a script point at y 100 is queued as 380. The height is the one
    // at the time of the call, not of the delivery.
    s_Events.push_back(PointerEvent{kind, x, height - y});
}

void Drive_Press(float x, float y)
{
    Queue(kPointerPress, x, y);
}

void Drive_Move(float x, float y)
{
    Queue(kPointerMove, x, y);
}

void Drive_Release(float x, float y)
{
    Queue(kPointerRelease, x, y);
}

void Drive_Screenshot(MonoString* file)
{
    if (file == nullptr)
    {
        DriveError("Drive " + s_Name + ": a screenshot needs a file name", __LINE__);
        return;
    }
    // The runtime allocates this buffer and the caller owns it, so the text is copied into a
    // string before mono_free releases it.
    char* text = mono_string_to_utf8(file);
    const std::string name = text;
    mono_free(text);
    // The Documents folder is where screenshots go; a fresh user root has none yet.
    const std::string documents = GetDocumentsDirectory();
    if (!documents.empty() && !IsDirectoryCreated(documents))
        CreateDirectoryRecursive(documents);
    QueueScreenshot(name, 0);
    // Counts requests, not written files, and a call refused for its null name is left out.
    ++s_Screenshots;
}

void Drive_Finish(int passed, int failed)
{
    // The first count stands: a drive that finishes twice does not clear its failures.
    if (s_Finished)
        return;
    s_Finished = true;
    s_Failed = failed;
    std::printf("Drive %s: %d passed, %d failed\n", s_Name.c_str(), passed, failed);
    // Output to a pipe is block-buffered, so without the flush the result could show up late,
    // after lines written by other means.
    std::fflush(stdout);
    // This runs inside a script call, so it only asks for the quit; the player's frame function
    // shuts down once the loop has returned.
    if (InputManager* input = GetInputManager<InputManager>())
        input->SetQuitRequested(true);
}

// Each string must match the namespace, class and method of the managed declaration, and each
// function its parameter types, because the runtime calls through an untyped pointer.
void RegisterDriveCalls()
{
    mono_add_internal_call("HalvoDrives.SceneDrive::Internal_Press", reinterpret_cast<void*>(&Drive_Press));
    mono_add_internal_call("HalvoDrives.SceneDrive::Internal_Move", reinterpret_cast<void*>(&Drive_Move));
    mono_add_internal_call("HalvoDrives.SceneDrive::Internal_Release", reinterpret_cast<void*>(&Drive_Release));
    mono_add_internal_call("HalvoDrives.SceneDrive::Internal_Screenshot",
                           reinterpret_cast<void*>(&Drive_Screenshot));
    mono_add_internal_call("HalvoDrives.SceneDrive::Internal_Finish", reinterpret_cast<void*>(&Drive_Finish));
}

// access also succeeds for a directory, hence the second test.
bool IsRegularFile(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0 && !IsDirectoryCreated(path);
}
} // namespace

bool IsPlayerDriveSpec(const std::string& spec)
{
    // The last colon separates the parts, so a path may contain colons itself: "a:b:C" means
    // assembly "a:b" and class "C". ":C" and "A:" are refused.
    const size_t colon = spec.rfind(':');
    return colon != std::string::npos && colon > 0 && colon + 1 < spec.size();
}

// With data folder "Data", "Drives:Walk" gives Data/Managed/Drives.dll, while "out/Drives:Walk"
// gives out/Drives.dll below the working folder.
std::string ResolvePlayerDriveAssembly(const std::string& spec, const std::string& dataFolder)
{
    std::string assembly = spec.substr(0, spec.rfind(':'));
    const size_t slash = assembly.rfind('/');
    const std::string fileName = slash == std::string::npos ? assembly : assembly.substr(slash + 1);
    // Only the file name is searched for a dot, so "../out/Drives" still gets its extension
    // despite the dots in its folder part.
    if (fileName.find('.') == std::string::npos)
        assembly += ".dll";
    if (slash == std::string::npos)
        return AppendPathName(AppendPathName(dataFolder, "Managed"), assembly);
    if (assembly[0] == '/')
        return assembly;
    char buffer[PATH_MAX];
    // When the working folder cannot be read, the relative path is returned as it is.
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return assembly;
    return AppendPathName(buffer, assembly);
}

// Needs a spec that IsPlayerDriveSpec accepts and a running scripting runtime, since it uses the
// current domain and the manager's common classes. Every failure is logged and returns before
// s_Started is set.
bool StartPlayerDrive(const std::string& spec, const std::string& dataFolder)
{
    const size_t colon = spec.rfind(':');
    s_Name = spec.substr(colon + 1);
    const std::string path = ResolvePlayerDriveAssembly(spec, dataFolder);
    if (!IsRegularFile(path))
    {
        DriveError("Drive assembly " + path + " not found", __LINE__);
        return false;
    }
    MonoDomain* domain = mono_domain_get();
    MonoAssembly* assembly = domain != nullptr ? mono_domain_assembly_open(domain, path.c_str()) : nullptr;
    if (assembly == nullptr)
    {
        DriveError("Drive assembly " + path + " could not be loaded", __LINE__);
        return false;
    }
    // The last dot splits the name: "Game.Tests.Walk" is class "Walk" in namespace "Game.Tests".
    const size_t dot = s_Name.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? "" : s_Name.substr(0, dot);
    const std::string className = dot == std::string::npos ? s_Name : s_Name.substr(dot + 1);
    MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), nameSpace.c_str(), className.c_str());
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* behaviour = manager != nullptr ? manager->GetCommonClasses().monoBehaviour : nullptr;
    if (klass == nullptr)
    {
        DriveError("Drive class " + s_Name + " not found in " + path, __LINE__);
        return false;
    }
    // Checked before anything is created: an abstract class cannot be instantiated, and a class
    // not derived from the behaviour base is no component. The false argument leaves interfaces
    // out of the test.
    if (behaviour == nullptr || !mono_class_is_subclass_of(klass, behaviour, false) ||
        (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0)
    {
        DriveError("Drive class " + s_Name + " of " + path + " is no behaviour that can be made", __LINE__);
        return false;
    }
    // Registered before the component exists, so that script code running as it is added can
    // already reach these functions.
    RegisterDriveCalls();
    Halvo::GameObject* holder = CreateGameObjectForScripts("Scene Drive");
    // The engine call takes the managed type object, not the runtime's class pointer.
    MonoReflectionType* type = mono_type_get_object(domain, mono_class_get_type(klass));
    Halvo::Component* component =
        holder != nullptr
            ? AddComponentWithTypeForScripts(*holder, reinterpret_cast<ScriptingObject*>(type), false)
            : nullptr;
    if (component == nullptr)
    {
        DriveError("Drive class " + s_Name + " could not be added to its object", __LINE__);
        return false;
    }
    // The first level loads after this, and without the mark the load would take the drive's
    // object away with the rest of the scene.
    DontDestroyOnLoad(holder);
    s_Started = true;
    return true;
}

void DeliverPlayerDriveEvents(double timestamp)
{
    // Taken first: a pointer handler that queues more keeps them for the frame after.
    std::vector<PointerEvent> events;
    events.swap(s_Events);
    // Every event of a batch gets the same timestamp, so a press and release queued together
    // arrive in order but with no time between them.
    for (const PointerEvent& event : events)
    {
        if (event.kind == kPointerPress)
            PlatformPointerDown(event.x, event.y, timestamp);
        else if (event.kind == kPointerMove)
            PlatformPointerMove(event.x, event.y, timestamp);
        else
            PlatformPointerUp(event.x, event.y, timestamp);
    }
}

bool IsPlayerDriveStarted()
{
    return s_Started;
}

bool HasPlayerDriveFinished()
{
    return s_Finished;
}

// Stays 0 until the drive finishes, so a zero means success only together with
// HasPlayerDriveFinished.
int GetPlayerDriveFailedCount()
{
    return s_Failed;
}

int GetPlayerDriveScreenshotCount()
{
    return s_Screenshots;
}

// Set before the assembly is looked up, so the name is available even when the start failed.
const std::string& GetPlayerDriveName()
{
    return s_Name;
}
