// HalvoEngine.Application: quitting, levels, folders, versions, the frame-rate target, screenshots, the
// log callback, the user's permissions and the device's language and reachability. None of these raises
// a managed exception of its own: failures are logged by the engine operation they reach.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/BundlePath.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ExportGenerated/ApplicationBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Connects the script-side application calls to the engine's managers and free functions. Most
// natives are thin: they convert strings and booleans, ask a manager, and fall back to a neutral
// value where a manager pointer is null. Calls that start longer work go through WrapOperation,
// which hands the operation's reference to a new managed object. Log messages travel the other
// way: SetLogCallbackDefined installs ForwardLogToScripts, and the logger then calls it to invoke
// the managed handler. The macro table near the end registers the natives by name.
const char* const kApplicationBindingsSource = "Runtime/ExportGenerated/ApplicationBindings";
const int kPlatformCode = 8;
const char* const kHalvoVersion = "4.0.0f7";

// Only sets a request flag on the input manager; the call returns and the script runs on.
// CancelQuit clears the same flag, so it works only as long as the request has not been acted on.
void Application_Quit()
{
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->SetQuitRequested(true);
}

void Application_CancelQuit()
{
    InputManager* input = GetInputManager();
    if (input != nullptr)
        input->SetQuitRequested(false);
}

// The single mode query here with a live answer; the editor and web player queries below are fixed
// to false for this player.
ScriptingBool Application_get_isPlaying()
{
    return BoolToScriptingBool(IsGameRunning());
}

ScriptingBool Application_get_isEditor()
{
    return BoolToScriptingBool(false);
}

ScriptingBool Application_get_isWebPlayer()
{
    return BoolToScriptingBool(false);
}

int Application_get_platform()
{
    return kPlatformCode;
}

ScriptingBool Application_get_webSecurityEnabled()
{
    return BoolToScriptingBool(false);
}

MonoString* Application_get_webSecurityHostUrl()
{
    return ScriptingStringNew("");
}

// Without player settings the script gets an empty string, not null.
MonoString* Application_get_absoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return ScriptingStringNewFromStdString(settings != nullptr ? settings->GetAbsoluteURL() : std::string());
}

MonoString* Application_get_srcValue()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return ScriptingStringNewFromStdString(settings != nullptr ? settings->GetSrcValue() : std::string());
}

// The version compiled into this player. GetBuildHalvoVersion reads the number stored in the build
// settings instead, so the two come from different sources.
MonoString* Application_get_halvoVersion()
{
    return ScriptingStringNew(kHalvoVersion);
}

int Application_GetBuildHalvoVersion()
{
    const BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetNumericVersion() : 0;
}

// Converts the version text the script passes in, using neither the player's own version nor the
// build settings.
int Application_GetNumericHalvoVersion(MonoString* version)
{
    return static_cast<int>(GetNumericVersion(ScriptingStringToUTF8(version)));
}

int Application_get_loadedLevel()
{
    return GetLoadedLevelIndex();
}

MonoString* Application_get_loadedLevelName()
{
    return ScriptingStringNewFromStdString(GetLoadedLevelName());
}

int Application_get_levelCount()
{
    return GetLevelCount();
}

// Reports whether the preload manager is busy at all, with no check that a level is what it is
// working on. Without a manager the answer is false.
ScriptingBool Application_get_isLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return BoolToScriptingBool(preload != nullptr && preload->IsBusy());
}

// A new managed AsyncOperation that takes over the caller's reference; without the managed class the
// reference is given back and scripts receive null.
MonoObject* WrapOperation(AsyncOperation* operation)
{
    // No operation means there is no reference to give back, so null is returned at once.
    if (operation == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    // mono_object_new allocates without running a constructor, so the native field has to be
    // filled below before a script gets the object.
    MonoObject* managed = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    // Covers the missing manager, the missing class and a failed allocation together. The caller
    // has already given up its reference, so without this Release the operation would never be
    // freed.
    if (managed == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    // The managed object now holds the reference. AsyncOperation's InternalDestroy reads the same
    // field and releases it.
    SetNativePointerField(managed, operation);
    return managed;
}

// Name and index are both passed on, and the choice between them is left to the loader. The
// reference it returns belongs to WrapOperation from then on.
MonoObject* Application_LoadLevelAsync(MonoString* levelName, int index, ScriptingBool additive,
                                       ScriptingBool mustCompleteNextFrame)
{
    const std::string name = ScriptingStringToUTF8(levelName);
    return WrapOperation(LoadLevelAsync(name, index, ScriptingBoolToBool(additive),
                                        ScriptingBoolToBool(mustCompleteNextFrame)));
}

ScriptingBool Application_CanStreamedLevelBeLoaded(int index)
{
    return BoolToScriptingBool(CanStreamedLevelBeLoaded(index));
}

ScriptingBool Application_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ScriptingStringToUTF8(levelName);
    const BuildSettings* settings = GetBuildSettings();
    // Index 0 is a valid level, so the test is for 0 or more; a negative result means the name is
    // not in the build.
    const bool inBuild = settings != nullptr && settings->IndexOfLevelName(name) >= 0;
    // A name found in the build settings is enough by itself; the streaming check is asked only
    // for other names, or when there are no settings.
    return BoolToScriptingBool(inBuild || CanStreamedLevelBeLoaded(name));
}

// There is no partial progress: a level that can be loaded reports 1, any other 0.
float Application_GetStreamProgressForLevel(int index)
{
    return CanStreamedLevelBeLoaded(index) ? 1.0f : 0.0f;
}

// Every level of this player is in its data from the start.
float Application_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

int Application_get_streamedBytes()
{
    return 0;
}

void Application_DontDestroyOnLoad(ScriptingObjectWrapper* target)
{
    // Uses the lookup that does not raise, so a null or destroyed target is ignored without an
    // exception.
    Object* object = WrapperToObject(target);
    if (object != nullptr)
        DontDestroyOnLoad(object);
}

MonoString* Application_get_dataPath()
{
    return ScriptingStringNewFromStdString(GetAppDataPath());
}

MonoString* Application_get_streamingAssetsPath()
{
    return ScriptingStringNewFromStdString(GetStreamingAssetsPath());
}

MonoString* Application_get_persistentDataPath()
{
    return ScriptingStringNewFromStdString(GetPersistentDataPath());
}

MonoString* Application_get_temporaryCachePath()
{
    return ScriptingStringNewFromStdString(GetTemporaryCachePath());
}

ScriptingBool Application_get_runInBackground()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return BoolToScriptingBool(settings != nullptr && settings->GetRunInBackground());
}

// Stores the setting and, when it is switched on, also resumes a paused player. Switching it off
// does not pause anything here.
void Application_set_runInBackground(ScriptingBool value)
{
    const bool run = ScriptingBoolToBool(value);
    PlayerSettings* settings = GetPlayerSettings();
    if (settings != nullptr)
        settings->SetRunInBackground(run);
    // Does not depend on the settings object: even without one, a true value lifts the pause. The
    // state is compared first so that a running player gets no needless state change.
    if (run && GetPlayerPause() != kNotPaused)
        SetPlayerPause(kNotPaused);
}

int Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_set_targetFrameRate(int value)
{
    SetTargetFrameRate(value);
}

// Takes the manager by reference, so there is no fallback value as in get_isLoadingLevel; the
// preload manager must exist when a script calls this.
int Application_get_backgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

void Application_set_backgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

// The request is queued, so a script should not expect the image file to exist when the call
// returns.
void Application_CaptureScreenshot(MonoString* fileName, int superSize)
{
    QueueScreenshot(ScriptingStringToUTF8(fileName), superSize);
}

// Only recorded: the text comes from scripts and nothing is launched for it.
void Application_OpenURL(MonoString* url)
{
    OpenURL(ScriptingStringToUTF8(url));
}

// Nothing is executed: the text ends up in the log. For the script text foo() the line reads
// "External Call: foo()".
void Application_Internal_ExternalCall(MonoString* script)
{
    const std::string text = ScriptingStringToUTF8(script);
    const std::string message = "External Call: " + text;
    LogMessageString(message, 0, kApplicationBindingsSource, __LINE__, kLogModeLog);
}

int Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

int Application_get_internetReachability()
{
    return GetInternetReachability();
}

// An undefined handler installs a null callback, which stops forwarding. The threaded flag goes to
// the logger, which decides from it whether messages from other threads are passed on.
void Application_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    SetLogCallback(ScriptingBoolToBool(defined) ? &ForwardLogToScripts : nullptr,
                   ScriptingBoolToBool(threaded));
}

// Ends or disturbs the process on purpose, by mode: 0 dies from a segmentation fault signal, 1
// logs a fatal error, 2 aborts. Any other value does nothing.
void Application_CommitSuicide(int mode)
{
    switch (mode)
    {
    case 0:
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // The fault a null write would give, without the undefined behaviour: the default action, so no
        // handler (the runtime's, a sanitizer's) turns it into anything else.
        std::signal(SIGSEGV, SIG_DFL);
        // raise can return if the signal is blocked on this thread; the abort after it still ends
        // the process and keeps control from running into the next case.
        std::raise(SIGSEGV);
        std::abort();
    case 1:
        // What follows depends on how the logger treats this mode; if it returns, so does the
        // call, and the script continues.
        LogMessage("Intentionally caused fatal error", 0, kApplicationBindingsSource, __LINE__,
                   kLogModeOutOfMemory);
        break;
    case 2:
        std::abort();
    default:
        break;
    }
}

MonoObject* Application_RequestUserAuthorization(int mode)
{
    // The script's signed integer is reinterpreted as an unsigned mode value. The resulting
    // operation is wrapped as for level loading, so scripts can receive null here too.
    return WrapOperation(GetUserAuthorizationManager().RequestUserAuthorization(static_cast<uint32_t>(mode)));
}

ScriptingBool Application_HasUserAuthorization(int mode)
{
    return BoolToScriptingBool(
        GetUserAuthorizationManager().HasUserAuthorization(static_cast<uint32_t>(mode)));
}

void Application_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(ScriptingBoolToBool(reply),
                                                                  ScriptingBoolToBool(remember));
}

int Application_GetUserAuthorizationRequestMode_Internal()
{
    return static_cast<int>(GetUserAuthorizationManager().GetUserAuthorizationRequestMode());
}

// One argument yields both names: APPLICATION_CALL(Quit) registers "HalvoEngine.Application::Quit"
// and takes the address of Application_Quit. A native must therefore carry the Application_ prefix
// followed by the exact managed name.
#define APPLICATION_CALL(member)                                                                             \
    {                                                                                                        \
        "HalvoEngine.Application::" #member, reinterpret_cast<const void*>(&Application_##member)            \
    }

// A native that is missing from this list is not registered, even if it compiles. The pointer
// casts hide the signatures, so these must match the managed side by care alone.
const InternalCallEntry kApplicationInternalCalls[] = {
    APPLICATION_CALL(Quit),
    APPLICATION_CALL(CancelQuit),
    APPLICATION_CALL(get_isPlaying),
    APPLICATION_CALL(get_isEditor),
    APPLICATION_CALL(get_isWebPlayer),
    APPLICATION_CALL(get_platform),
    APPLICATION_CALL(get_webSecurityEnabled),
    APPLICATION_CALL(get_webSecurityHostUrl),
    APPLICATION_CALL(get_absoluteURL),
    APPLICATION_CALL(get_srcValue),
    APPLICATION_CALL(get_halvoVersion),
    APPLICATION_CALL(GetBuildHalvoVersion),
    APPLICATION_CALL(GetNumericHalvoVersion),
    APPLICATION_CALL(get_loadedLevel),
    APPLICATION_CALL(get_loadedLevelName),
    APPLICATION_CALL(get_levelCount),
    APPLICATION_CALL(get_isLoadingLevel),
    APPLICATION_CALL(LoadLevelAsync),
    APPLICATION_CALL(CanStreamedLevelBeLoaded),
    APPLICATION_CALL(CanStreamedLevelBeLoadedByName),
    APPLICATION_CALL(GetStreamProgressForLevel),
    APPLICATION_CALL(GetStreamProgressForLevelByName),
    APPLICATION_CALL(get_streamedBytes),
    APPLICATION_CALL(DontDestroyOnLoad),
    APPLICATION_CALL(get_dataPath),
    APPLICATION_CALL(get_streamingAssetsPath),
    APPLICATION_CALL(get_persistentDataPath),
    APPLICATION_CALL(get_temporaryCachePath),
    APPLICATION_CALL(get_runInBackground),
    APPLICATION_CALL(set_runInBackground),
    APPLICATION_CALL(get_targetFrameRate),
    APPLICATION_CALL(set_targetFrameRate),
    APPLICATION_CALL(get_backgroundLoadingPriority),
    APPLICATION_CALL(set_backgroundLoadingPriority),
    APPLICATION_CALL(CaptureScreenshot),
    APPLICATION_CALL(OpenURL),
    APPLICATION_CALL(Internal_ExternalCall),
    APPLICATION_CALL(get_systemLanguage),
    APPLICATION_CALL(get_internetReachability),
    APPLICATION_CALL(SetLogCallbackDefined),
    APPLICATION_CALL(CommitSuicide),
    APPLICATION_CALL(RequestUserAuthorization),
    APPLICATION_CALL(HasUserAuthorization),
    APPLICATION_CALL(ReplyToUserAuthorizationRequest),
    APPLICATION_CALL(GetUserAuthorizationRequestMode_Internal),
};

#undef APPLICATION_CALL
} // namespace

// Runs on the logging thread. The main thread is the runtime's; any other thread is attached through the
// attach table for the call (a thread the runtime already knows only counts up there) and detached after;
// with no free entry the message is not forwarded, since managed code must not run on an unattached thread.
void ForwardLogToScripts(const std::string& message, const std::string& stackTrace, LogType type)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Messages can be logged before the script runtime is up, so this is an ordinary case and not
    // an error; the message is just not forwarded.
    if (manager == nullptr || !IsMonoInitialized())
        return;
    // The managed handler is looked up for each message, so nothing is cached here that could
    // outlive the manager's classes.
    ScriptingMethod* method = manager->GetCommonClasses().callLogCallback;
    if (method == nullptr)
        return;

    const bool mainThread = IsCurrentThread(Thread::mainThreadId);
    // Returning here needs no detach, since the attach did not succeed. Every path past this point
    // must reach the detach below to keep the thread's count balanced.
    if (!mainThread && AttachThreadToScriptDomain(mono_get_root_domain()) == nullptr)
        return;
    {
        // The inner block ends the invocation's life before the detach, so its destructor still
        // runs on an attached thread.
        ScriptingInvocation invocation(method);
        // Arguments are passed by position, so message, stack trace and type must be added in the
        // order of the managed method's parameters.
        invocation.AddString(message);
        invocation.AddString(stackTrace);
        invocation.AddInt(static_cast<int>(type));
        invocation.Invoke();
    }
    // Same condition as the attach above, so the main thread, which was not attached here, is not
    // detached either.
    if (!mainThread)
        DetachThreadFromScriptDomain();
}

// Only the table's address and its length are returned; the length is computed from the array and
// follows added rows.
InternalCallGroup GetApplicationInternalCalls()
{
    return {kApplicationInternalCalls,
            sizeof(kApplicationInternalCalls) / sizeof(kApplicationInternalCalls[0])};
}
