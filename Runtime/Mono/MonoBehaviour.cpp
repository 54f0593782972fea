/*
 * Binds a native script component to its managed instance and turns engine events into script
 * calls. RebuildMonoInstance reads the script asset, creates or adopts the instance and caches its
 * method table; AddToManager then joins the lists that table calls for and runs Awake and
 * OnEnable, and RemoveFromManager reverses this. Script code may destroy the component during a
 * call, so IsInstanceConnected is asked again before work goes on. The last part supplies the
 * host, reader and hooks through which game-object code and script assets reach behaviours.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptPassRunner.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Mono/ScriptAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ScriptExecutionOrder.h"
#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Mono/ScriptGUIPass.h"
#include "Runtime/Mono/ScriptImageFilters.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/CollisionConversion.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Held without ownership. While it is null, ResolveScript and FindMethod find nothing, so no
// behaviour can be bound to a script.
MonoBehaviourScriptReader* gScriptReader = nullptr;
// The members of this set and of the subsystem hooks below may be null; the code here tests a hook
// before it calls it.
ScriptFieldTransfer gFieldTransfer;
MonoBehaviourSubsystemHooks gSubsystemHooks;

const int kDelayedStartMode = 7;
const float kDueAtOnce = -10.0f;

void LogWarningFor(const std::string& message, InstanceID id)
{
    LogMessageString(message, 0, __FILE__, __LINE__, kLogModeWarning, id);
}

char* WrapperField(MonoObject* instance, int offset)
{
    return reinterpret_cast<char*>(instance) + offset;
}

void SetWrapperInstanceID(MonoObject* instance, InstanceID id)
{
    // A null instance or a negative field offset makes this a no-op, since there is no field to
    // write to.
    const int offset = GetScriptingWrapperInstanceIDOffset();
    if (instance != nullptr && offset >= 0)
        *reinterpret_cast<int32_t*>(WrapperField(instance, offset)) = id;
}

// The runtime inlines a method shorter than this many IL bytes into its caller (MONO_INLINELIMIT
// changes it, as it does for the runtime).
int RuntimeInlineLimit()
{
    // The variable is read once, at the first call, so a later change has no effect. An empty
    // value counts as unset and gives 20. Text that is no number becomes 0 through atoi, and then
    // no method counts as inlined by its size.
    static const int limit = [] {
        const char* text = getenv("MONO_INLINELIMIT");
        return text != nullptr && *text != 0 ? atoi(text) : 20;
    }();
    return limit;
}

// Whether the entry point's wrapper would take the method's body into itself. An exception thrown there
// would lose the method's own stack frame, so its report would differ from an invocation's.
bool RuntimeMayInlineIntoEntryPoint(MonoMethod* method)
{
    const uint32_t kNoInlining = 0x0008;
    const uint32_t kAggressiveInlining = 0x0100;
    uint32_t implFlags = 0;
    mono_method_get_flags(method, &implFlags);
    // The flags decide before the size does. NoInlining wins when both are set, and
    // AggressiveInlining makes a body of any length count as inlined.
    if ((implFlags & kNoInlining) != 0)
        return false;
    if ((implFlags & kAggressiveInlining) != 0)
        return true;
    MonoMethodHeader* header = mono_method_get_header(method);
    // Without a header there is no IL to measure, so the cautious answer is given and the method
    // keeps the slower invoke.
    if (header == nullptr)
        return true;
    uint32_t codeSize = 0;
    uint32_t maxStack = 0;
    mono_method_header_get_code(header, &codeSize, &maxStack);
    const bool hasClauses = mono_method_header_get_num_clauses(header) != 0;
    // The code size and the clause count are both taken before this, because the header may not be
    // read once it is freed.
    mono_metadata_free_mh(header);
    // With the default limit, a body of 19 bytes without exception clauses counts as inlined and
    // one of 20 bytes does not. A single exception clause rules inlining out whatever the size.
    return !hasClauses && static_cast<int>(codeSize) < RuntimeInlineLimit();
}

// The runtime's invoke costs far more than the message itself: an argument-less void method is called
// through its cached unmanaged entry point, with the exception reported as an invocation reports it.
// Methods the runtime would inline into that entry point keep the invoke, whose reports keep their frame.
void* GetMessageThunk(ScriptingMethod* method)
{
    if (method == nullptr || !method->isInstance)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    // InvokeCachedMessage calls the thunk with just the instance and an exception slot and expects
    // no result. A method with a parameter or a return value would be called through the wrong
    // signature, so it gets none.
    if (signature == nullptr || mono_signature_get_param_count(signature) != 0 ||
        mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID)
        return nullptr;
    if (RuntimeMayInlineIntoEntryPoint(method->monoMethod))
        return nullptr;
    return mono_method_get_unmanaged_thunk(method->monoMethod);
}

// AddToManager queues this. By the time it runs, an update message may have started the behaviour
// already; CallDelayedStartIfNeeded notices that by m_DidStart, so nothing starts twice.
void DelayedStartCall(Object* object, void*)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallDelayedStartIfNeeded();
}

// Null while there is no MonoManager. Callers then leave out the managed step that needs the
// classes instead of failing.
const CommonScriptingClasses* GetCommonClassesOrNull()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The pattern has to hold exactly one %s. The result is cut after 1023 characters, which leaves
// room for the terminating zero.
std::string Format(const char* format, const std::string& value)
{
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), format, value.c_str());
    return buffer;
}

// The behaviours whose Awake or OnEnable is running, innermost last. Their callers still use them when the
// script returns, so an immediate destroy of one must wait (DestroyImmediateFromScripts).
std::vector<MonoBehaviour*> gWaking;

// Marks a behaviour as waking for as long as the scope lives. The depth is taken before the push,
// and the destructor shrinks the list back to it: a scope opened at depth 1 by a nested Awake
// restores one entry, which is the outer behaviour.
struct WakingScope
{
    explicit WakingScope(MonoBehaviour& behaviour) : depth(gWaking.size()) { gWaking.push_back(&behaviour); }
    ~WakingScope() { gWaking.resize(depth); }
    WakingScope(const WakingScope&) = delete;
    WakingScope& operator=(const WakingScope&) = delete;
    size_t depth;
};

// The engine-message dispatcher for script behaviours.
void DispatchEngineMessage(Object* receiver, int messageIndex, MessageData& data);
bool CanHandleEngineMessage(Object* receiver, int messageIndex, MessageData& data);
} // namespace

void SetMonoBehaviourScriptReader(MonoBehaviourScriptReader* reader)
{
    gScriptReader = reader;
}

MonoBehaviourScriptReader* GetMonoBehaviourScriptReader()
{
    return gScriptReader;
}

void SetScriptFieldTransfer(const ScriptFieldTransfer& transfer)
{
    gFieldTransfer = transfer;
}

void SetMonoBehaviourSubsystemHooks(const MonoBehaviourSubsystemHooks& hooks)
{
    gSubsystemHooks = hooks;
}

const MonoBehaviourSubsystemHooks& GetMonoBehaviourSubsystemHooks()
{
    return gSubsystemHooks;
}

void CallScriptOnRenderObject(Behaviour& behaviour)
{
    if (MonoBehaviour* script = DynamicObjectCast<MonoBehaviour>(&behaviour))
        script->CallOnRenderObject();
}

// A new behaviour has no script: the type is -1 and class, table and thunks are null until
// SetScript binds one. The list nodes point back at this object but are in no list before
// AddToManager.
MonoBehaviour::MonoBehaviour(MemoryLabel label)
    : Behaviour(label), m_Class(nullptr), m_Methods(nullptr), m_MethodCount(0), m_UpdateNode(this),
      m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this), m_RenderObjectNode(this),
      m_ScriptType(-1), m_DidAwake(false), m_DidStart(false), m_UseGUILayout(true), m_IsDestroying(false)
{
    m_Thunks[0] = m_Thunks[1] = m_Thunks[2] = nullptr;
}

// This body calls no script method itself. OnDisable and OnDestroy are the work of
// RemoveFromManager and WillDestroyComponent, which have to run while the instance is still bound.
MonoBehaviour::~MonoBehaviour()
{
    // The filter's DSP goes first: its release waits for a read callback running on the mixer thread.
    delete m_AudioCustomFilter;
    m_AudioCustomFilter = nullptr;
    LeaveScriptPasses(*this);
    // Other threads look objects up and wrap them under the object lock.
    LockObjectMutex();
    ReleaseMonoInstance();
    StopAllCoroutines(*this);
    UnlockObjectMutex();
    // Nodes already taken out by RemoveFromManager pass through here again. For a behaviour
    // destroyed without that step, a node left in a list would point into freed memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    delete m_ScriptGUIState;
    m_ScriptGUIState = nullptr;
}

// Made at first use, so a behaviour without GUI carries no state. The behaviour owns it until its
// destructor; releasing or rebuilding the managed instance leaves it as it is.
ScriptGUIState& MonoBehaviour::GetScriptGUIState()
{
    if (m_ScriptGUIState == nullptr)
        m_ScriptGUIState = new ScriptGUIState();
    return *m_ScriptGUIState;
}

int MonoBehaviour::GetClassID() const
{
    return CLASS_MonoBehaviour;
}

MonoObject* MonoBehaviour::GetInstance() const
{
    return reinterpret_cast<MonoObject*>(GetCachedScriptingObject());
}

// Looks at the link from the managed side. GetInstance tells whether the behaviour holds a
// wrapper; this also requires that the wrapper still points at a native object. A script call can
// cut that pointer, which is why the methods here ask again after one.
bool MonoBehaviour::IsInstanceConnected() const
{
    MonoObject* instance = GetInstance();
    const int offset = GetScriptingWrapperCachedPtrOffset();
    if (instance == nullptr || offset < 0)
        return false;
    return *reinterpret_cast<void**>(WrapperField(instance, offset)) != nullptr;
}

// A behaviour without a game object, such as a scriptable object, answers false.
bool MonoBehaviour::IsGameObjectActiveNow() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// The script is looked up by its ID on each call, so one that was unloaded in the meantime is
// noticed. The class test keeps an ID that names some other kind of object away from the reader.
bool MonoBehaviour::ResolveScript(MonoBehaviourScriptView& view) const
{
    if (gScriptReader == nullptr || m_Script.IsNull())
        return false;
    Object* script = Object::FindObjectByID(m_Script.GetInstanceID());
    if (script == nullptr || !Object::IsDerivedFrom(script->GetClassID(), CLASS_MonoScript))
        return false;
    return gScriptReader->Read(*script, view);
}

// Needs the bound class as well as the script asset, so a behaviour whose rebuild failed finds no
// method even if the asset has one by that name.
ScriptingMethod* MonoBehaviour::FindMethod(const char* name)
{
    if (gScriptReader == nullptr || m_Class == nullptr || name == nullptr)
        return nullptr;
    Object* script = Object::FindObjectByID(m_Script.GetInstanceID());
    if (script == nullptr || !Object::IsDerivedFrom(script->GetClassID(), CLASS_MonoScript))
        return nullptr;
    return gScriptReader->FindMethodByName(*script, name);
}

// A behaviour whose script cannot be read is placed at order 0.
int MonoBehaviour::GetExecutionOrder() const
{
    MonoBehaviourScriptView view;
    return ResolveScript(view) ? view.executionOrder : 0;
}

// Cuts the tie between the native and the managed object in both directions. The fields are reset
// even when there is no instance, and RebuildMonoInstance relies on this to start from the unbound
// state.
void MonoBehaviour::ReleaseMonoInstance()
{
    ScriptingGCUnsafeScope managed;
    MonoObject* instance = GetInstance();
    if (instance != nullptr)
    {
        // The ID is cleared while the strong handle still holds the instance. After the next call
        // nothing here keeps it alive.
        SetWrapperInstanceID(instance, 0);
        // Clears the native pointer and frees the strong handle.
        SetCachedScriptingObject(nullptr);
    }
    m_ScriptType = -1;
    m_Class = nullptr;
    // The table lies in the method cache of the script asset, so the pointer is dropped and
    // nothing is freed.
    m_Methods = nullptr;
    m_MethodCount = 0;
    m_Thunks[0] = m_Thunks[1] = m_Thunks[2] = nullptr;
    // Comes after the resets, so that the passes find the emptied table and thunks and not those
    // of the instance just released.
    RetargetScriptPasses(*this);
}

// Binds the behaviour to its script anew. A given instance is adopted and no constructor runs for
// it; otherwise one is created and constructed. Failure leaves the behaviour without an instance:
// m_ScriptType is then -1 for a script that was not found, the rejected type, for example 5 for an
// abstract class, or 0 or 1 when only the creation failed.
void MonoBehaviour::RebuildMonoInstance(MonoObject* existingInstance)
{
    ReleaseMonoInstance();

    MonoBehaviourScriptView view;
    const bool found = ResolveScript(view);
    const int type = found ? view.scriptType : -1;
    const bool playing = IsGameRunning();
    if (!found)
    {
        if (playing)
            LogWarningFor("The referenced script on this Behaviour is missing!", GetInstanceID());
        return;
    }
    // Only types 0 and 1 are bound. PostLoad wakes a type 1 script without a game object, while a
    // type 0 script needs an active one there. For a rejected type the warning is limited to a
    // running game, but the type is stored in both cases.
    if (type != 0 && type != 1)
    {
        if (playing)
        {
            if (type == 2)
                LogWarningFor(Format("The class defined in the script file named '%s' is not derived from "
                                     "MonoBehaviour or ScriptableObject!",
                                     view.scriptName),
                              GetInstanceID());
            else if (type == 4)
                LogWarningFor(
                    Format("The class defined in script file named '%s' does not match the file name!",
                           view.scriptName),
                    GetInstanceID());
            else if (type == 5)
                LogWarningFor(Format("The class in script file named '%s' is abstract. Change script to be "
                                     "not abstract!",
                                     view.className),
                              GetInstanceID());
            else
                LogWarningFor(Format("The class in script file named '%s' is not yet initialized!", view.className),
                              GetInstanceID());
        }
        m_ScriptType = type;
        return;
    }
    m_ScriptType = type;

    MonoObject* instance = existingInstance;
    if (instance == nullptr)
    {
        instance = view.scriptClass != nullptr ? CreateScriptingObject(view.scriptClass) : nullptr;
        if (instance == nullptr)
        {
            if (playing)
                LogWarningFor(Format("The script behaviour '%s' could not be instantiated!", view.className),
                              GetInstanceID());
            return;
        }
    }
    // The wrapper gets its ID and native pointer before the constructor runs, so constructor code
    // that reaches for the engine object finds this behaviour.
    SetWrapperInstanceID(instance, GetInstanceID());
    ScriptingObjectWrapper* wrapper = reinterpret_cast<ScriptingObjectWrapper*>(instance);
    SetScriptingWrapperCachedPtr(wrapper, this);
    SetCachedScriptingObject(wrapper);
    m_Class = view.scriptClass;
    if (existingInstance == nullptr)
    {
        MonoException* exception = nullptr;
        RunDefaultConstructor(instance, &exception);
        // An exception in the constructor is reported but does not undo the binding: the instance
        // stays in use with whatever the constructor had set by then.
        if (exception != nullptr)
            ReportScriptException(exception, GetInstanceID(), "");
    }
    // An empty cache leaves the table null and the count 0, as the release at the start set them.
    if (view.methodCount > 0)
    {
        m_Methods = view.methods;
        m_MethodCount = view.methodCount;
    }
    // The entry number is the index into m_Thunks, so this range has to match its three slots. An
    // entry without a method, or whose method does not qualify for a thunk, stays null and is
    // called through an invocation.
    for (int entry = kScriptUpdate; entry <= kScriptFixedUpdate; ++entry)
        m_Thunks[entry] = reinterpret_cast<MessageThunk>(GetMessageThunk(GetMethod(entry)));
    RetargetScriptPasses(*this);
}

void MonoBehaviour::SetScript(PPtr<MonoScriptReference> script, MonoObject* existingInstance)
{
    // The same script with no instance given, or with the one already bound, changes nothing and
    // keeps the instance with its field values. The same script with a different instance still
    // leads to a rebuild.
    if (script == m_Script && (existingInstance == nullptr || existingInstance == GetInstance()))
    {
        if (script.IsNull() && IsGameRunning())
            LogWarningFor("The referenced script on this Behaviour is missing!", GetInstanceID());
        return;
    }
    // Has to be set before the rebuild, because ResolveScript reads the script from this field.
    m_Script = script;
    const bool wasAdded = IsAddedToManager();
    // Leaving first lets OnDisable go to the old instance, since the method table is still that of
    // the old script. It also undoes list memberships that were chosen by the old script's
    // methods.
    if (wasAdded)
        RemoveFromManager();
    RebuildMonoInstance(existingInstance);
    // The lists are chosen afresh from the new table. m_DidAwake survives the change, so a
    // behaviour that has already woken does not go through Awake again here.
    if (wasAdded)
        AddToManager();
}

// Takes the managed instance away from a behaviour that lives on, without calling OnDisable. The
// behaviour may remain in its update lists; InvokeCachedMessage passes over it for want of an
// instance. The script reference is kept, so a later rebuild can bind it again.
void MonoBehaviour::ReleaseScriptInstance()
{
    if (GetInstance() == nullptr)
        return;
    DelayedCallManager* manager = GetDelayedCallManager();
    // Queued calls and batched coroutines go before the instance does, because they would
    // otherwise come due for a behaviour that has nothing left to run them on.
    if (manager != nullptr)
        manager->CancelCallsOfObject(PPtr<Object>(this));
    CancelBatchedCoroutines(*this);
    ReleaseMonoInstance();
}

// A null method is accepted and makes no call, so callers can hand over the result of GetMethod
// untested. A null result therefore does not tell whether anything ran.
MonoObject* MonoBehaviour::CallMethodChecked(ScriptingMethod* method)
{
    MonoObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = this;
    return invocation.InvokeChecked();
}

// Searches the method registry by class and name and does not use the cached table. True means
// that an instance method without arguments was found, not that it finished without an exception.
bool MonoBehaviour::CallMethodByNameIfExists(const char* name)
{
    if (m_Class == nullptr || name == nullptr)
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    ScriptingMethod* method = manager->GetScriptingMethodRegistry().GetMethod(
        m_Class, name, kScriptingMethodInstanceOnly | kScriptingMethodWithoutArguments);
    if (method == nullptr)
        return false;
    CallMethodChecked(method);
    return true;
}

// Runs OnValidate and wakes scripts that are not both enabled and on an active game object; those
// that are go straight to the base class. A disabled type 0 script on an active object gets Awake
// here but no OnEnable, a type 1 script gets both, and a type 0 script on an inactive object gets
// neither yet.
void MonoBehaviour::PostLoad(int mode)
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->RecomputeMessageMask();
    if (GetInstance() == nullptr)
    {
        Behaviour::PostLoad(mode);
        return;
    }
    // The lowest bit of mode suppresses OnValidate: mode 2 allows the call and mode 3 does not. A
    // type 0 script needs a game object for it as well.
    if ((mode & 1) == 0 && GetMethod(kScriptOnValidate) != nullptr && (m_ScriptType != 0 || gameObject != nullptr))
    {
        CallMethodChecked(GetMethod(kScriptOnValidate));
        if (!IsInstanceConnected())
            return;
    }
    if (GetEnabled() && IsGameObjectActiveNow())
    {
        Behaviour::PostLoad(mode);
        return;
    }
    if (!m_DidAwake)
    {
        if (m_ScriptType == 1)
        {
            // Set before the call, so that code reached from within Awake which tests the flag
            // does not call Awake a second time.
            m_DidAwake = true;
            CallMethodChecked(GetMethod(kScriptAwake));
            if (!IsInstanceConnected())
                return;
            CallMethodChecked(GetMethod(kScriptOnEnable));
            if (!IsInstanceConnected())
                return;
        }
        else if (m_ScriptType == 0 && IsGameObjectActiveNow())
        {
            m_DidAwake = true;
            CallMethodChecked(GetMethod(kScriptAwake));
            if (!IsInstanceConnected())
                return;
        }
    }
    Behaviour::PostLoad(mode);
}

// The lists are joined first and script code runs last. A script that disables itself in Awake
// then finds its nodes in place for RemoveFromManager to take out, whereas joining after the call
// would put a disabled behaviour back into the lists.
void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    // These two methods are not called from here but from the delayed-call queue. An update,
    // render or GUI message that arrives sooner starts them itself.
    if (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr)
        ScheduleDelayedCall(DelayedStartCall, PPtr<Object>(this), kDueAtOnce, nullptr, 0.0f, nullptr,
                            kDelayedStartMode);
    // Read once for the three update lists, since each read resolves the script asset again.
    const int order = GetExecutionOrder();
    if (GetMethod(kScriptUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptRenderObject) != nullptr)
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->GetRenderObjectBehaviours().PushFront(m_RenderObjectNode);
    if (GetMethod(kScriptOnGUI) != nullptr)
        GetGUIManager().AddGUIBehaviour(m_GUINode);

    // Skipped when the behaviour is enabled again or when PostLoad has already woken it. OnEnable
    // below has no such flag and runs at each joining.
    if (!m_DidAwake)
    {
        m_DidAwake = true;
        WakingScope waking(*this);
        CallMethodChecked(GetMethod(kScriptAwake));
        // Awake may have destroyed or disabled the behaviour. Going on would call OnEnable on it
        // and register its filters after it had already left.
        if (!IsInstanceConnected() || !GetEnabled())
            return;
    }
    // Requires an active game object, so a behaviour without one gets no OnEnable here; a type 1
    // script has it called by PostLoad.
    if (GetMethod(kScriptOnEnable) != nullptr && IsGameObjectActiveNow())
    {
        WakingScope waking(*this);
        CallMethodChecked(GetMethod(kScriptOnEnable));
        if (!IsInstanceConnected() || !GetEnabled())
            return;
    }
    // Looked up after the script calls, so a camera that Awake or OnEnable added is found. A
    // component of exactly the Camera class is needed; without one no image filter is registered.
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (GetMethod(kScriptRenderImageFilter) != nullptr && gameObject != nullptr && gSubsystemHooks.addImageFilter)
    {
        Halvo::Component* camera = gameObject->FindComponentOfExactClass(CLASS_Camera);
        if (camera != nullptr)
            gSubsystemHooks.addImageFilter(*this, *camera);
    }
    if (gSubsystemHooks.setAudioFilterBypass != nullptr && GetMethod(kScriptAudioFilterRead) != nullptr &&
        IsGameObjectActiveNow())
        gSubsystemHooks.setAudioFilterBypass(*this, false, true);
}

// The behaviour leaves the lists before OnDisable runs, so an update pass started from script code
// does not meet it there any more. The audio filter is bypassed last, and just for a behaviour
// that is still connected.
void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    LeaveScriptPasses(*this);
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();

    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (GetInstance() != nullptr && GetMethod(kScriptRenderImageFilter) != nullptr && gameObject != nullptr &&
        gSubsystemHooks.removeImageFilter != nullptr)
    {
        Halvo::Component* camera = gameObject->FindComponentOfExactClass(CLASS_Camera);
        if (camera != nullptr)
            gSubsystemHooks.removeImageFilter(*this, *camera);
    }
    // A script that never woke gets no OnDisable. The connection is tested between the two calls
    // because the first may destroy the behaviour.
    if (IsInstanceConnected() && m_DidAwake)
    {
        CallMethodChecked(GetMethod(kScriptOnDisable));
        if (!IsInstanceConnected())
            return;
        CallMethodChecked(GetMethod(kScriptOnDisableInternal));
    }
    // A start was queued only if one of these methods exists, so the queue is not searched for
    // other behaviours. A start cancelled here has not set m_DidStart, and the next AddToManager
    // queues it again.
    if (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr)
    {
        DelayedCallManager* manager = GetDelayedCallManager();
        if (manager != nullptr)
            manager->CancelDelayedCall(PPtr<Object>(this), DelayedStartCall, nullptr, nullptr);
    }
    if (IsInstanceConnected() && gSubsystemHooks.setAudioFilterBypass != nullptr)
        gSubsystemHooks.setAudioFilterBypass(*this, true, false);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_IsDestroying)
    {
        LogMessage("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                   0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    // Set before script code runs: a DestroyImmediate from OnDisable or OnDestroy that comes back
    // to this method meets the flag and is turned away with an error instead of repeating the
    // teardown.
    m_IsDestroying = true;
    Behaviour::WillDestroyComponent();
    // An instance that never woke gets neither OnDisable nor OnDestroy.
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    // Type 1 scripts get OnDisable here, ahead of OnDestroy. For a type 0 script that call belongs
    // to RemoveFromManager.
    if (m_ScriptType == 1)
    {
        CallMethodChecked(GetMethod(kScriptOnDisable));
        if (IsInstanceConnected())
            CallMethodChecked(GetMethod(kScriptOnDisableInternal));
    }
    if (IsInstanceConnected())
        CallMethodChecked(GetMethod(kScriptOnDestroy));
}

// Lets a type 1 script run its OnDisable calls before the collection deletes it; OnDestroy is not
// called on this path. The answer is false when the instance is no longer connected at the end,
// for instance because OnDisable cut it loose. Without a script or an instance there is nothing to
// notify and the answer is true.
bool MonoBehaviour::WillUnloadScriptableObject()
{
    if (m_Script.IsNull() || GetInstance() == nullptr)
        return true;
    if (m_ScriptType == 1)
    {
        // The collection deletes the object next: a DestroyImmediate of it from OnDisable is refused as a
        // second destroy instead of freeing it under this call.
        m_IsDestroying = true;
        CallMethodChecked(GetMethod(kScriptOnDisable));
        if (IsInstanceConnected())
            CallMethodChecked(GetMethod(kScriptOnDisableInternal));
    }
    return IsInstanceConnected();
}

void MonoBehaviour::Deactivate(int mode)
{
    // Mode 1 leaves coroutines running. Other modes stop them before the base class does its part.
    if (mode != 1)
        StopAllCoroutines(*this);
    Behaviour::Deactivate(mode);
}

// Begins Main and then Start, at most once for a behaviour. It is reached from the delayed-call
// queue or ahead of the first update, render or GUI message, whichever comes first.
void MonoBehaviour::CallDelayedStartIfNeeded()
{
    if (m_DidStart)
        return;
    // Set before the calls: Main or Start may cause a message to this same behaviour, which would
    // otherwise begin both again.
    m_DidStart = true;
    CallMethodAndStartCoroutine(*this, GetMethod(kScriptCoroutineMain), nullptr);
    // Main may have destroyed the behaviour, and Start then has no instance to run on.
    if (!IsInstanceConnected())
        return;
    CallMethodAndStartCoroutine(*this, GetMethod(kScriptCoroutineStart), nullptr);
}

void MonoBehaviour::InvokeCachedMessage(int entry)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // The start comes before the method, connection and activity tests below, since Main or Start
    // can change the answer to all three. A behaviour deactivated by its own Start thus gets no
    // update in the same call.
    if (!m_DidStart)
        CallDelayedStartIfNeeded();
    ScriptingMethod* method = GetMethod(entry);
    if (method == nullptr || !IsInstanceConnected() || !IsGameObjectActiveNow())
        return;
    // Thunks exist for the entries up to kScriptFixedUpdate. The comparison also keeps the index
    // inside the three slots, and higher entries take the invocation below.
    MessageThunk thunk = entry <= kScriptFixedUpdate ? m_Thunks[entry] : nullptr;
    if (thunk != nullptr)
    {
        // Taken before the call, which may destroy this behaviour.
        const int instanceID = GetInstanceID();
        MonoException* exception = nullptr;
        // The entry point hands an exception out through its last argument and logs nothing
        // itself, so it has to be reported here.
        thunk(instance, &exception);
        if (exception != nullptr)
            ReportScriptExceptionFromEntryPoint(exception, instanceID);
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = this;
    invocation.Invoke();
}

// Gives a pass that makes the call itself the same tests as InvokeCachedMessage. It may run Main
// and Start, so anything the caller read from the behaviour beforehand can be out of date
// afterwards.
bool MonoBehaviour::PrepareForPassCall(int entry)
{
    if (GetInstance() == nullptr)
        return false;
    if (!m_DidStart)
        CallDelayedStartIfNeeded();
    return GetMethod(entry) != nullptr && IsInstanceConnected() && IsGameObjectActiveNow();
}

void MonoBehaviour::Update()
{
    InvokeCachedMessage(kScriptUpdate);
}

void MonoBehaviour::LateUpdate()
{
    InvokeCachedMessage(kScriptLateUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    InvokeCachedMessage(kScriptFixedUpdate);
}

// The connection and activity tests follow the delayed start for the same reason as in
// InvokeCachedMessage.
void MonoBehaviour::CallOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    CallDelayedStartIfNeeded();
    if (GetMethod(kScriptRenderObject) != nullptr && IsInstanceConnected() && IsGameObjectActiveNow())
        CallMethodChecked(GetMethod(kScriptRenderObject));
}

void MonoBehaviour::CallOnRenderImage(MonoObject* source, MonoObject* destination)
{
    if (GetInstance() == nullptr)
        return;
    CallDelayedStartIfNeeded();
    ScriptingMethod* method = GetMethod(kScriptRenderImageFilter);
    if (method == nullptr || !IsInstanceConnected())
        return;
    ScriptingInvocation invocation(method);
    // The instance is read after the delayed start and not kept from before it, since script code
    // run there may have replaced it.
    invocation.object = GetInstance();
    invocation.logContext = this;
    invocation.AddObject(source);
    invocation.AddObject(destination);
    invocation.Invoke();
}

// Puts OnGUI between two pairs of steps, the native pair outside the managed one: beginGUI,
// beginGUIThunk, OnGUI, endGUIThunk, endGUI. The result tells whether the current event counts as
// used once all of them are done. It is false when OnGUI could not be called or when its exception
// was not taken by the managed side.
bool MonoBehaviour::RunOnGUI(int firstValue, int secondValue)
{
    ScriptingMethod* onGUI = GetMethod(kScriptOnGUI);
    if (GetInstance() == nullptr || onGUI == nullptr)
        return false;
    CallDelayedStartIfNeeded();
    if (!IsInstanceConnected())
        return false;
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    if (gSubsystemHooks.beginGUI != nullptr)
        gSubsystemHooks.beginGUI(*this);
    if (common != nullptr && common->beginGUIThunk != nullptr)
    {
        MonoException* thrown = nullptr;
        common->beginGUIThunk(secondValue, GetInstanceID(), firstValue, &thrown);
        // A failure in the managed begin step is reported but does not keep OnGUI from running, so
        // the end steps still follow.
        if (thrown != nullptr)
            ReportScriptException(thrown, GetInstanceID(), std::string());
    }
    ScriptingInvocation invocation(onGUI);
    invocation.object = GetInstance();
    invocation.logContext = this;
    // Logging is held back because managed GUI code can end OnGUI by an exception on purpose.
    // EndGUIFromException below decides whether it was such a one, and a report follows only if it
    // was not.
    invocation.logException = false;
    MonoException* exception = nullptr;
    invocation.InvokeWithException(&exception);
    const bool used = gSubsystemHooks.currentEventUsed != nullptr && gSubsystemHooks.currentEventUsed();
    if (exception != nullptr)
    {
        void* arguments[1] = {exception};
        MonoException* inner = nullptr;
        // Stands in for endGUIThunk on the exception path. The native endGUI follows at once with
        // true, so the outer step is closed before either return.
        MonoObject* handled = CallMethodByClassName("GUIUtility", "EndGUIFromException", arguments, &inner);
        if (gSubsystemHooks.endGUI != nullptr)
            gSubsystemHooks.endGUI(*this, true);
        // No result, as when this call itself failed, counts as not handled, and the exception
        // from OnGUI is then reported.
        if (handled != nullptr && *static_cast<bool*>(mono_object_unbox(handled)))
            return gSubsystemHooks.currentEventUsed != nullptr && gSubsystemHooks.currentEventUsed();
        ReportScriptException(exception, GetInstanceID(), "");
        return false;
    }
    if (common != nullptr && common->endGUIThunk != nullptr)
    {
        MonoException* thrown = nullptr;
        common->endGUIThunk(firstValue, &thrown);
        if (thrown != nullptr)
            ReportScriptException(thrown, GetInstanceID(), std::string());
    }
    if (gSubsystemHooks.endGUI != nullptr)
        gSubsystemHooks.endGUI(*this, false);
    (void)used;
    // Asked after the end steps, so an event used by them counts as well.
    return gSubsystemHooks.currentEventUsed != nullptr && gSubsystemHooks.currentEventUsed();
}

void MonoBehaviour::ApplyReset()
{
    Behaviour::ApplyReset();
    // The script's own Reset runs only while the game is not running; in a running game just the
    // base fields are reset.
    if (GetInstance() != nullptr && !IsGameRunning())
        CallMethodByNameIfExists("Reset");
}

// A behaviour on a game object goes by the base class's name, and m_Name serves those without one.
// In that second case the pointer is good until the name is set again.
const char* MonoBehaviour::GetName() const
{
    if (GetGameObjectPtr() != nullptr)
        return Behaviour::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
    {
        Behaviour::SetName(name);
        return;
    }
    // A null name is stored as an empty one, because a std::string cannot be assigned from null.
    m_Name = name != nullptr ? name : "";
}

// Namespace A.B and class C give A.B.C. An empty namespace gives C without a leading dot, and a
// script that cannot be read gives an empty string.
std::string MonoBehaviour::GetScriptFullClassName() const
{
    MonoBehaviourScriptView view;
    if (!ResolveScript(view))
        return std::string();
    if (view.nameSpace.empty())
        return view.className;
    return view.nameSpace + "." + view.className;
}

std::string MonoBehaviour::GetScriptClassNameOfBehaviour() const
{
    MonoBehaviourScriptView view;
    return ResolveScript(view) ? view.className : std::string();
}

// Collects the bits of those table entries for which the script has a method. OnCollisionStay with
// OnCollisionEnter gives 1 | 2 = 3; OnCollisionExit added to them changes nothing, as it shares
// bit 2. Messages not in the table add no bit even when the script handles them.
uint32_t MonoBehaviour::GetSupportedMessagesMask()
{
    if (GetInstance() == nullptr)
        return 0;
    static const struct
    {
        const char* name;
        uint32_t bit;
    } kBits[] = {{"OnCollisionStay", 1},   {"OnCollisionEnter", 2}, {"OnCollisionExit", 2},
                 {"OnWillRenderObject", 16}, {"OnAnimatorMove", 64}, {"OnAnimatorIK", 128}};
    uint32_t mask = 0;
    const RegisteredMessageIdentifiers& identifiers = GetRegisteredMessageIdentifiers();
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        const MessageIdentifier& identifier = *identifiers[i];
        // A negative index marks a message without a place in the table. Added to
        // kEngineMessageBase it would read the entry of something else.
        if (identifier.messageIndex < 0 || GetMethod(kEngineMessageBase + identifier.messageIndex) == nullptr)
            continue;
        for (const auto& entry : kBits)
        {
            if (strcmp(entry.name, identifier.name) == 0)
                mask |= entry.bit;
        }
    }
    return mask;
}

// Persistent form: the Behaviour part, m_Script, m_Name, then the script's own fields.
template <class TransferFunction> void MonoBehaviour::TransferEngineFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
}

void MonoBehaviour::TransferWrite(BinaryWriteTransfer& transfer)
{
    ScriptingGCUnsafeScope managed;
    TransferEngineFields(transfer);
    // A behaviour whose script is missing has no instance and writes just the engine fields.
    if (GetInstance() != nullptr && gFieldTransfer.write != nullptr)
        gFieldTransfer.write(*this, transfer);
}

void MonoBehaviour::TransferRead(BinaryReadTransfer& transfer)
{
    // The loading thread reads behaviours too: it builds the instance and its fields in the unsafe state.
    ScriptingGCUnsafeScope managed;
    // The script is read into a copy because SetScript compares it with m_Script. Read straight
    // into the field, the two would be equal and no instance would be built for the new script.
    PPtr<MonoScriptReference> script = m_Script;
    Behaviour::Transfer(transfer);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    transfer.Align();
    // Sits between the engine fields and the script's own: the fields after this point are read
    // into the instance, which SetScript has to create first.
    SetScript(script);
    if (GetInstance() != nullptr && gFieldTransfer.read != nullptr)
        gFieldTransfer.read(*this, transfer);
}

void MonoBehaviour::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    ScriptingGCUnsafeScope managed;
    Behaviour::TransferRemapPPtrs(transfer);
    PPtr<MonoScriptReference> script = m_Script;
    transfer.TransferPPtr(script);
    // With an unchanged ID the instance stays and just its references are remapped. The test also
    // avoids SetScript's warning about a missing script for a behaviour that has none.
    if (script != m_Script)
        SetScript(script);
    if (GetInstance() != nullptr && gFieldTransfer.remap != nullptr)
        gFieldTransfer.remap(*this, transfer);
}

void MonoBehaviour::TransferTypeTree(TypeTreeTransfer& transfer)
{
    ScriptingGCUnsafeScope managed;
    transfer.BeginTransfer("Base", GetClassStringStatic(), nullptr, 0);
    // Shares TransferEngineFields with TransferWrite, so that the tree describes the engine fields
    // in the order in which they are written.
    TransferEngineFields(transfer);
    if (GetInstance() != nullptr && gFieldTransfer.typeTree != nullptr)
        gFieldTransfer.typeTree(*this, transfer);
    transfer.EndTransfer();
}

namespace
{
// Calls the script's method for an engine message, with an argument built from the message data
// according to its type. A returned enumerator goes on as a coroutine of the behaviour.
void DispatchEngineMessage(Object* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    MonoObject* instance = behaviour.GetInstance();
    ScriptingMethod* method = behaviour.GetMethod(kEngineMessageBase + messageIndex);
    if (instance == nullptr || method == nullptr)
        return;
    const RegisteredMessageIdentifiers& identifiers = GetRegisteredMessageIdentifiers();
    int options = 0;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        if (identifiers[i]->messageIndex == messageIndex)
            options = identifiers[i]->options;
    }
    // Bit 4 of the options withholds the message from a disabled behaviour. Messages without that
    // bit are delivered to it, and so is one whose index matches no registered identifier, as its
    // options stay 0.
    if (!behaviour.GetEnabled() && (options & 4) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.logContext = &behaviour;
    switch (data.type)
    {
    case ParameterTypeNone:
        break;
    case ParameterTypeInt:
        invocation.AddInt(static_cast<int>(data.data));
        break;
    case ParameterTypeBool:
        invocation.AddBool(data.data != 0);
        break;
    case ParameterTypeFloat:
    {
        // The float travels as its bit pattern in the integer field: 0x3F800000 becomes 1.0
        // through the copy. A plain cast would convert the number and give 1065353216.0.
        const uint32_t bits = static_cast<uint32_t>(data.data);
        float value;
        memcpy(&value, &bits, sizeof(value));
        invocation.AddFloat(value);
        break;
    }
    case ParameterTypeCollision:
        // A handler without a parameter never sees the Collision, so none is made for it.
        if (ScriptingMethodGetParameterCount(method) > 0)
            invocation.AddObject(ConvertCollisionToManaged(*reinterpret_cast<const Collision*>(data.data)));
        break;
    case ParameterTypeControllerColliderHit:
    {
        // This type carries an object that is already managed, in the extra field. If the handler
        // declares a parameter of another class, the call is dropped with an error naming both
        // classes, since the handler would otherwise work on an object of the wrong type. A null
        // object passes the test.
        MonoObject* object = reinterpret_cast<MonoObject*>(data.extra);
        MonoClass* expected = ScriptingMethodGetFirstParameterClass(method);
        if (object != nullptr && expected != nullptr && !mono_object_isinst(object, expected))
        {
            char buffer[1024];
            snprintf(buffer, sizeof(buffer), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                     ScriptingMethodGetName(method), ScriptingClassGetName(expected),
                     ScriptingClassGetName(GetScriptingObjectClass(object)));
            ErrorStringObject(buffer, behaviour.GetInstanceID());
            return;
        }
        invocation.AddObject(object);
        break;
    }
    default:
    {
        // The remaining types are taken to carry a native object, which is wrapped for the script.
        // Without an object or a wrapping hook the method is still called, with null as its
        // argument.
        Object* object = reinterpret_cast<Object*>(data.data);
        GameObjectExportScriptingHooks hooks = GetGameObjectExportScriptingHooks();
        MonoObject* wrapped = nullptr;
        if (object != nullptr && hooks.wrapObjectForScripts != nullptr)
            wrapped = reinterpret_cast<MonoObject*>(hooks.wrapObjectForScripts(*object));
        invocation.AddObject(wrapped);
        break;
    }
    }
    MonoException* exception = nullptr;
    MonoObject* result = invocation.InvokeWithException(&exception);
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    // The declared return type has to be IEnumerator itself. A method declared to return object
    // starts no coroutine even if it returns an enumerator, and neither does one that threw.
    if (exception == nullptr && result != nullptr && common != nullptr && common->iEnumerator != nullptr &&
        ScriptingMethodGetReturnClass(method) == common->iEnumerator)
        StartCoroutine(behaviour, result, method);
}

// Answers from the instance and the method table alone. A disabled behaviour can therefore count
// as able to handle a message that DispatchEngineMessage then withholds.
bool CanHandleEngineMessage(Object* receiver, int messageIndex, MessageData&)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    return behaviour.GetInstance() != nullptr &&
           behaviour.GetMethod(kEngineMessageBase + messageIndex) != nullptr;
}

} // namespace

void MonoBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(CLASS_MonoBehaviour, &DispatchEngineMessage, &CanHandleEngineMessage);
    // Skins stored before the field took its engine name still read their custom styles.
    RegisterAllowNameConversion("GUISkin", "customStyles", "m_CustomStyles");
}

void MonoBehaviour::CleanupClass() {}


namespace
{
Object* ResolveScriptObject(InstanceID id)
{
    Object* script = Object::FindObjectByID(id);
    return script != nullptr && Object::IsDerivedFrom(script->GetClassID(), CLASS_MonoScript) ? script : nullptr;
}

// The script side of script components for the game-object utility.
class MonoBehaviourHost : public ScriptComponentHost
{
public:
    Object* FindScriptByClassName(const char* className) override
    {
        if (className == nullptr)
            return nullptr;
        // The class name alone is compared; the namespace of the script plays no part in the
        // match.
        return FindScript(m_FoundByName, std::string(className),
                          [&](const MonoBehaviourScriptView& view) { return view.className == className; });
    }
    Object* FindScriptByClass(ScriptingClass* scriptClass) override
    {
        MonoClass* klass = reinterpret_cast<MonoClass*>(scriptClass);
        return FindScript(m_FoundByClass, klass,
                          [&](const MonoBehaviourScriptView& view) { return view.scriptClass == klass; });
    }
    Object* GetScript(Halvo::Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&scriptComponent);
        return behaviour != nullptr ? ResolveScriptObject(behaviour->GetScript().GetInstanceID()) : nullptr;
    }
    void SetScript(Halvo::Component& scriptComponent, Object* script) override
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&scriptComponent);
        if (behaviour == nullptr)
            return;
        // No script becomes ID 0, the null reference, which unbinds the behaviour.
        behaviour->SetScript(PPtr<MonoScriptReference>(script != nullptr ? script->GetInstanceID() : 0));
        // A script added or copied at run time joins a live object after its messages were counted: a body
        // there reports its contacts only once its game object knows a script takes them. (Loading counts
        // them again itself, after the whole object is in.)
        if (Halvo::GameObject* gameObject = behaviour->GetGameObjectPtr())
            gameObject->RecomputeMessageMask();
    }
    ScriptDescription DescribeScript(Object& script) override
    {
        ScriptDescription description;
        MonoBehaviourScriptView view;
        // A script that cannot be read leaves the description at its default values.
        if (gScriptReader == nullptr || !gScriptReader->Read(script, view))
            return description;
        description.scriptType = view.scriptType;
        description.scriptClass = reinterpret_cast<ScriptingClass*>(view.scriptClass);
        description.className = view.className;
        description.fullClassName = view.nameSpace.empty() ? view.className : view.nameSpace + "." + view.className;
        if (view.scriptClass != nullptr)
        {
            // 0x20 is the interface bit in the class attributes of the metadata.
            description.classIsInterface = (mono_class_get_flags(view.scriptClass) & 0x20) != 0;
            // A generic definition or instance carries the arity mark in its name.
            description.classIsGeneric = strchr(mono_class_get_name(view.scriptClass), 0x60) != nullptr;
        }
        return description;
    }
    void GetRequiredComponentTypes(ScriptingClass* scriptClass, std::vector<ScriptingClass*>& types) override
    {
        // Cleared before the first return, so a caller that reuses the vector does not see the
        // types of an earlier class when nothing is found.
        types.clear();
        const CommonScriptingClasses* common = GetCommonClassesOrNull();
        if (scriptClass == nullptr || common == nullptr || common->getRequiredComponents == nullptr)
            return;
        MonoClass* klass = reinterpret_cast<MonoClass*>(scriptClass);
        ScriptingInvocation invocation(common->getRequiredComponents);
        invocation.AddObject(reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))));
        MonoArray* result = reinterpret_cast<MonoArray*>(invocation.Invoke());
        if (result == nullptr)
            return;
        for (uintptr_t i = 0; i < mono_array_length(result); ++i)
        {
            MonoReflectionType* type = mono_array_get(result, MonoReflectionType*, i);
            // A null element of the managed array is passed on as a null type, which keeps the
            // positions the same as in the array.
            types.push_back(reinterpret_cast<ScriptingClass*>(type != nullptr ? ScriptingClassFromReflectionType(type) : nullptr));
        }
    }
    // Tests the instance and not the script asset, so base classes and interfaces of the script
    // class match too. A behaviour without an instance matches no type.
    bool IsComponentOfType(Halvo::Component& component, ScriptingClass* type) override
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component);
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        return instance != nullptr && type != nullptr &&
               mono_object_isinst(instance, reinterpret_cast<MonoClass*>(type)) != nullptr;
    }
    const char* GetEngineClassName(ScriptingClass* type) override
    {
        return GetEngineClassNameOfScriptingClass(reinterpret_cast<MonoClass*>(type));
    }
    bool IsBeingDestroyed(Halvo::Component& scriptComponent) override
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&scriptComponent);
        return behaviour != nullptr && behaviour->IsDestroying();
    }

private:
    // Adding a script component by name or class walked every live object each time, so adding n of
    // them cost n squared. The script a look-up found last is asked first; it still has to be a script
    // asset that matches (a destroyed one, or one a reload changed, falls back to the walk).
    // Only found scripts are kept: names that match nothing leave no entry behind.
    template <class Map, class Key, class Match> Object* FindScript(Map& found, const Key& key, Match match)
    {
        if (gScriptReader == nullptr)
            return nullptr;
        MonoBehaviourScriptView view;
        const auto last = found.find(key);
        if (last != found.end())
        {
            Object* script = ResolveScriptObject(last->second);
            if (script != nullptr && gScriptReader->Read(*script, view) && match(view))
                return script;
            found.erase(last);
        }
        dynamic_array<Object*> scripts;
        Object::FindObjectsOfType(CLASS_MonoScript, &scripts, true);
        for (Object* script : scripts)
        {
            if (gScriptReader->Read(*script, view) && match(view))
            {
                // The ID is kept and not the pointer: a script destroyed later then resolves to
                // null on the next look-up instead of leaving a dangling pointer in the map.
                found[key] = script->GetInstanceID();
                return script;
            }
        }
        return nullptr;
    }

    std::unordered_map<std::string, InstanceID> m_FoundByName;
    std::unordered_map<MonoClass*, InstanceID> m_FoundByClass;
};

MonoBehaviourHost gHost;

// The script asset class as the behaviours read it.
class MonoScriptReader : public MonoBehaviourScriptReader
{
public:
    bool Read(Object& object, MonoBehaviourScriptView& view) override
    {
        MonoScript* script = DynamicObjectCast<MonoScript>(&object);
        if (script == nullptr)
            return false;
        view.scriptClass = script->GetClass();
        view.scriptType = script->GetScriptType();
        const ScriptingMethodCache& cache = script->GetMethodCache();
        // Points into the cache of the script asset and is not a copy, so the view and a
        // behaviour's table hold only while that cache keeps its storage.
        view.methods = cache.empty() ? nullptr : cache.data();
        view.methodCount = static_cast<int>(cache.size());
        view.executionOrder = script->GetExecutionOrder();
        view.scriptName = script->GetName();
        view.className = script->GetScriptClassName().c_str();
        view.nameSpace = script->GetNameSpace().c_str();
        return true;
    }
    ScriptingMethod* FindMethodByName(Object& object, const char* name) override
    {
        MonoScript* script = DynamicObjectCast<MonoScript>(&object);
        return script != nullptr ? script->FindMethodByName(name) : nullptr;
    }
};

MonoScriptReader gMonoScriptReader;

// Casts without a test, as do the release hook and the execution-order function below: the object
// handed in has to be a MonoBehaviour.
InstanceID ScriptOfBehaviour(Object& behaviour)
{
    return static_cast<MonoBehaviour&>(behaviour).GetScript().GetInstanceID();
}

void ReleaseBehaviourOfScript(Object& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).ReleaseScriptInstance();
}

// A scriptable object made with the managed constructor: the new behaviour takes that instance.
bool BindExistingInstance(Object& object, MonoScript& script, MonoObject* instance)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object);
    if (behaviour == nullptr || instance == nullptr)
        return false;
    behaviour->SetScript(PPtr<MonoScriptReference>(script.GetInstanceID()), instance);
    // SetScript returns nothing, so success is read off the behaviour. A script of a type that
    // cannot be bound leaves it without this instance, and the answer is false.
    return behaviour->GetInstance() == instance;
}

MonoScript* ScriptAssetOfBehaviour(Object& object)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object);
    // By the object's real type: a stand-in script asset may answer the script class id without being one.
    return behaviour != nullptr
               ? dynamic_cast<MonoScript*>(Object::FindObjectByID(behaviour->GetScript().GetInstanceID()))
               : nullptr;
}

int ScriptExecutionOrderOf(Object& object)
{
    return static_cast<MonoBehaviour&>(object).GetExecutionOrder();
}


ScriptingClass* ScriptingTypeFromReflectionType(ScriptingObject* type)
{
    return type != nullptr ? reinterpret_cast<ScriptingClass*>(
                                 ScriptingClassFromReflectionType(reinterpret_cast<MonoReflectionType*>(type)))
                           : nullptr;
}

// A script added by type whose class has no script asset gets one made for it.
Object* CreateScriptForClass(ScriptingClass* scriptClass)
{
    return CreateMonoScriptForClass(reinterpret_cast<MonoClass*>(scriptClass));
}
} // namespace

// Unbinds the behaviours that use this script while they keep their reference to it. If the
// behaviour class is not registered there can be none, and the search is left out.
void ReleaseBehavioursOfScript(InstanceID scriptID)
{
    if (Object::ClassIDToRecord(CLASS_MonoBehaviour) == nullptr)
        return;
    dynamic_array<Object*> behaviours;
    Object::FindObjectsOfType(CLASS_MonoBehaviour, &behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetScript().GetInstanceID() == scriptID)
            behaviour->ReleaseScriptInstance();
    }
}

// Tells whether destroying the object at once would free a behaviour whose Awake or OnEnable is
// still running. That holds for the behaviour itself and for its own game object or one above it
// in the hierarchy, unless an activation in progress refuses the destroy anyway.
bool IsWakingScriptBehaviourWithin(Object& object)
{
    for (MonoBehaviour* behaviour : gWaking)
    {
        Halvo::GameObject* gameObject = behaviour->GetGameObjectPtr();
        if (behaviour == &object)
            return gameObject == nullptr || !gameObject->IsActivating();
        if (gameObject == nullptr || !Object::IsDerivedFrom(object.GetClassID(), CLASS_GameObject))
            continue;
        // The game objects from the behaviour's up to the one asked about; one that is being activated
        // makes the checked destroy refuse, which frees nothing.
        bool activating = false;
        for (Transform* transform = gameObject->GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
        {
            Halvo::GameObject* level = transform->GetGameObjectPtr();
            // Collected on the way up. For a behaviour on C, under B, under A, a question about A
            // visits C, B and A, and an activation of B alone is enough to answer false.
            activating = activating || (level != nullptr && level->IsActivating());
            if (level == &object)
                return !activating;
        }
    }
    return false;
}

// The read method and the active game object matter for the creation only: a filter made earlier
// is returned even after the object went inactive. Callers have to expect null. The behaviour owns
// the filter and deletes it in its destructor.
AudioCustomFilter* MonoBehaviour::GetOrCreateAudioCustomFilter()
{
    if (m_AudioCustomFilter == nullptr && GetMethod(kScriptAudioFilterRead) != nullptr && IsGameObjectActiveNow())
        m_AudioCustomFilter = new AudioCustomFilter(this);
    return m_AudioCustomFilter;
}

void InstallMonoBehaviourHost()
{
    InstallScriptAudio();
    InstallScriptFieldTransfer();
    InstallScriptGUIPass();
    InstallAnimationScripting();
    InstallScriptImageFilters();
    SetMonoScriptBehaviourHooks(&ScriptOfBehaviour, &ReleaseBehaviourOfScript);
    SetScriptBehaviourWrapperHooks(
        ScriptBehaviourWrapperHooks{&BindExistingInstance, &ScriptAssetOfBehaviour});
    // Starts from the hooks in force and replaces two of them, so that the rest, such as the
    // object wrapping, stay as they were set.
    GameObjectExportScriptingHooks hooks = GetGameObjectExportScriptingHooks();
    hooks.scriptingTypeFromReflectionType = &ScriptingTypeFromReflectionType;
    hooks.createScriptForClass = &CreateScriptForClass;
    SetGameObjectExportScriptingHooks(hooks);
    SetScriptComponentHost(&gHost);
    SetScriptExecutionOrderFunction(&ScriptExecutionOrderOf);
}

// The host and the order function are taken out only if they are still the ones set here, so a
// replacement stays in force. The field transfer and the wrapper hooks are reset without that
// test.
void UninstallMonoBehaviourHost()
{
    if (GetScriptComponentHost() == &gHost)
        SetScriptComponentHost(nullptr);
    if (GetScriptExecutionOrderFunction() == &ScriptExecutionOrderOf)
        SetScriptExecutionOrderFunction(nullptr);
    SetScriptFieldTransfer(ScriptFieldTransfer());
    SetScriptBehaviourWrapperHooks(ScriptBehaviourWrapperHooks{nullptr, nullptr});
    UninstallScriptGUIPass();
    UninstallScriptImageFilters();
}

void InitializeClass_MonoBehaviour()
{
    MonoBehaviour::InitializeClass();
}

void RegisterClass_MonoBehaviour()
{
    // The base class has to be in the registry before a class that names it as its base.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_MonoBehaviour, CLASS_Behaviour, "MonoBehaviour",
                          static_cast<int>(sizeof(MonoBehaviour)), &ProduceObject<MonoBehaviour>, false);
    // The engine's start-up registers every class before the registry is built and runs the class
    // initializers after it; a class registered into a built registry initialises at once.
    if (Object::GetMaximumClassID() > CLASS_MonoBehaviour)
        MonoBehaviour::InitializeClass();
    // Script components bind through this host wherever the class exists.
    InstallMonoBehaviourHost();
    // A reader set before the registration stays in force; this one is just the default.
    if (GetMonoBehaviourScriptReader() == nullptr)
        SetMonoBehaviourScriptReader(&gMonoScriptReader);
}
