#pragma once
// MonoBehaviour (class id 114): the component that runs a script class. It binds a managed instance of
// the class its script asset names, joins the phase lists for exactly the messages the script has, and
// calls the script's messages in their fixed order: Awake once, OnEnable, Start once (possibly as a
// coroutine), the per-frame messages, OnDisable, OnDestroy, and every engine message the script takes.
//
// The behaviour reads its script through MonoBehaviourScriptReader, installed by the script asset class;
// without one every script reference counts as missing. The script's own fields are transferred through
// the script-field seam (SetScriptFieldTransfer), which does nothing until installed.
//
// Threading: main thread, except the destructor's release of the instance, taken under the object lock.
// The managed instance is held by the object's strong GC handle (the cached scripting object).

#include <cstdint>
#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LinkedList.h"

typedef struct _MonoObject MonoObject;
typedef struct _MonoClass MonoClass;
typedef struct _MonoException MonoException;
struct ScriptingMethod;

// The reference type of m_Script; the script asset class itself lives with the script assets.
struct MonoScriptReference
{
    static int GetClassIDStatic() { return CLASS_MonoScript; }
    static const char* GetClassStringStatic() { return "MonoScript"; }
};

// Entries of a script's method table (MonoScript.h); engine message k is at kEngineMessageBase + k.
const int kEngineMessageBase = kScriptMessageCount;

// What a behaviour takes from its script when it binds. The table is the script's own (never copied) and
// stays valid while the script keeps its class.
struct MonoBehaviourScriptView
{
    MonoClass* scriptClass = nullptr;
    // -1 not initialised, 0 MonoBehaviour, 1 ScriptableObject, 2 neither, 4 not found, 5 abstract.
    int scriptType = -1;
    ScriptingMethod* const* methods = nullptr;
    int methodCount = 0;
    int executionOrder = 0;
    // The script asset's name and the class's names.
    std::string scriptName;
    std::string className;
    std::string nameSpace;
};

class MonoBehaviourScriptReader
{
public:
    virtual ~MonoBehaviourScriptReader() {}
    // False when the object is not a script asset.
    virtual bool Read(Object& script, MonoBehaviourScriptView& view) = 0;
    // The instance method of that name of the class or its bases (first found wins); null when none.
    virtual ScriptingMethod* FindMethodByName(Object& script, const char* name) = 0;
};

// Null removes the reader. The reader must outlive its installation.
void SetMonoBehaviourScriptReader(MonoBehaviourScriptReader* reader);
MonoBehaviourScriptReader* GetMonoBehaviourScriptReader();

// The script fields of a bound instance: one function per visitor, installed by the field serializer.
class MonoBehaviour;
struct ScriptFieldTransfer
{
    void (*write)(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer) = nullptr;
    void (*read)(MonoBehaviour& behaviour, BinaryReadTransfer& transfer) = nullptr;
    void (*remap)(MonoBehaviour& behaviour, PPtrRemapTransfer& transfer) = nullptr;
    void (*typeTree)(MonoBehaviour& behaviour, TypeTreeTransfer& transfer) = nullptr;
};
void SetScriptFieldTransfer(const ScriptFieldTransfer& transfer);

// The camera's image filter, the GUI state and the audio filter: the subsystems that own them install
// these; each one missing skips its step.
struct MonoBehaviourSubsystemHooks
{
    void (*addImageFilter)(MonoBehaviour& behaviour, Halvo::Component& camera) = nullptr;
    void (*removeImageFilter)(MonoBehaviour& behaviour, Halvo::Component& camera) = nullptr;
    // Begin and end of the GUI pass around OnGUI (clip and per-object state).
    void (*beginGUI)(MonoBehaviour& behaviour) = nullptr;
    void (*endGUI)(MonoBehaviour& behaviour, bool fromException) = nullptr;
    // The current GUI event was used (type 12).
    bool (*currentEventUsed)() = nullptr;
    // The custom audio filter's bypass; created on demand when create is set.
    void (*setAudioFilterBypass)(MonoBehaviour& behaviour, bool bypass, bool create) = nullptr;
};
void SetMonoBehaviourSubsystemHooks(const MonoBehaviourSubsystemHooks& hooks);
const MonoBehaviourSubsystemHooks& GetMonoBehaviourSubsystemHooks();

struct Coroutine;
class AudioCustomFilter;
struct ScriptGUIState;

class MonoBehaviour : public Behaviour
{
public:
    explicit MonoBehaviour(MemoryLabel label);
    ~MonoBehaviour() override;

    void PostLoad(int mode) override;
    void ApplyReset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassID() const override;
    bool IsScriptObject() const override { return true; }
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    uint32_t GetSupportedMessagesMask() override;
    void WillDestroyComponent() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Called by the GUI pass; true when the current event was used.
    virtual bool RunOnGUI(int firstValue, int secondValue);

    // Binding.
    void SetScript(PPtr<MonoScriptReference> script, MonoObject* existingInstance = nullptr);
    PPtr<MonoScriptReference> GetScript() const { return m_Script; }
    void RebuildMonoInstance(MonoObject* existingInstance = nullptr);
    // Cancels the behaviour's delayed calls and releases the instance; for a script that goes away.
    void ReleaseScriptInstance();

    MonoObject* GetInstance() const;
    // The script's audio filter (OnAudioFilterRead), owned by the behaviour; made on demand only while the
    // game object is active. Main thread.
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    AudioCustomFilter* GetOrCreateAudioCustomFilter();
    // The instance still holds its native pointer (a script that destroyed its object disconnects it).
    bool IsInstanceConnected() const;
    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    ScriptingMethod* GetMethod(int entry) const
    {
        return entry >= 0 && entry < m_MethodCount ? m_Methods[entry] : nullptr;
    }
    int GetMethodCount() const { return m_MethodCount; }
    ScriptingMethod* FindMethod(const char* name);
    // Update, LateUpdate or FixedUpdate is called through its cached entry point rather than an invoke.
    bool HasDirectEntryPoint(int entry) const
    {
        return entry >= kScriptUpdate && entry <= kScriptFixedUpdate && m_Thunks[entry] != nullptr;
    }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool IsDestroying() const { return m_IsDestroying; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // The control ids of the behaviour's OnGUI; made on first request, freed with the behaviour.
    ScriptGUIState& GetScriptGUIState();
    const std::string& GetOwnName() const { return m_Name; }

    // Calls.
    void CallOnRenderObject();
    // The camera's call with the managed wrappers of source and destination.
    void CallOnRenderImage(MonoObject* source, MonoObject* destination);
    // Invokes without arguments on the instance, the behaviour as log context.
    MonoObject* CallMethodChecked(ScriptingMethod* method);
    // The first parameterless instance method of that name in the class or its bases; false when none.
    bool CallMethodByNameIfExists(const char* name);
    // The delayed Start call (and every per-frame entry): Main, then Start, once.
    void CallDelayedStartIfNeeded();
    // The ScriptableObject clean-up before the unused-asset collection; whether still connected.
    bool WillUnloadScriptableObject();
    std::string GetScriptFullClassName() const;
    std::string GetScriptClassNameOfBehaviour() const;
    int GetExecutionOrder() const;

    // The update passes' managed loop (ScriptPassRunner.h): where the behaviour sits in its copy of each
    // list, the node of each pass (Update, LateUpdate, FixedUpdate), Start before the first call of a
    // pass (whether the pass still calls it), and the call of a message the loop cannot make itself.
    struct PassSlot
    {
        int64_t key = 0;
        int order = 0;
    };
    PassSlot& GetPassSlot(int pass) { return m_PassSlots[pass]; }
    BehaviourListNode& GetPassNode(int pass)
    {
        return pass == kScriptUpdate ? m_UpdateNode : pass == kScriptLateUpdate ? m_LateUpdateNode : m_FixedUpdateNode;
    }
    bool PrepareForPassCall(int entry);
    void CallPassMessage(int entry) { InvokeCachedMessage(entry); }

    LinkedList& GetCoroutines() { return m_Coroutines; }
    BehaviourListNode& GetGUINode() { return m_GUINode; }
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }

    template <class TransferFunction> void TransferEngineFields(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MonoBehaviour; }
    static const char* GetClassStringStatic() { return "MonoBehaviour"; }
    static void InitializeClass();
    static void CleanupClass();

private:
    void ReleaseMonoInstance();
    bool ResolveScript(MonoBehaviourScriptView& view) const;
    void InvokeCachedMessage(int entry);
    bool IsGameObjectActiveNow() const;

    // Direct entry points of argument-less void Update, LateUpdate and FixedUpdate; null: invoke instead.
    typedef void (*MessageThunk)(MonoObject* instance, MonoException** exception);
    MessageThunk m_Thunks[3];

    PPtr<MonoScriptReference> m_Script;
    std::string m_Name;
    MonoClass* m_Class;
    ScriptingMethod* const* m_Methods;
    int m_MethodCount;
    LinkedList m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    int32_t m_ScriptType;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
    ScriptGUIState* m_ScriptGUIState = nullptr;
    PassSlot m_PassSlots[3];
};

// Behaviours with OnGUI join the GUI manager's list; those with OnRenderObject the render manager's, whose
// walk calls them through CallScriptOnRenderObject.
// OnRenderObject of one behaviour, when it is a script behaviour (others are ignored).
void CallScriptOnRenderObject(Behaviour& behaviour);

// Script messages by name (send-message and invoke).
// Calls the method with zero or one argument, converting the argument to the parameter's type.
MonoObject* CallMethodWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethod* method,
                                           MonoObject* argument, MonoException** exception);
// Messages sent from receivers nest at most this deep; a deeper one is refused with a logged error, and so
// is every further message until the outermost returns.
const int kMaxMessageDepth = 256;
bool SendMessageToGameObject(Halvo::GameObject& gameObject, const char* name, MonoObject* argument);
bool SendMessageUpwards(Halvo::GameObject& gameObject, const char* name, MonoObject* argument);
bool BroadcastMessage(Halvo::GameObject& gameObject, const char* name, MonoObject* argument);
// False (with the managed exception pending) for a bad repeat rate.
bool InvokeDelayed(MonoBehaviour& behaviour, const char* name, float time, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour, const char* name);
// Without a name: every invoke of the behaviour.
void CancelAllInvokes(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* name);

// For a script asset being destroyed: every live script behaviour that references it cancels its delayed
// calls and releases its instance.
void ReleaseBehavioursOfScript(InstanceID scriptID);

// The object is a script behaviour whose Awake or OnEnable is running, or a game object that holds one
// (itself or below it), and no game object between them is being activated (the checked destroy refuses
// those anyway).
bool IsWakingScriptBehaviourWithin(Object& object);

// Installs the behaviour's seams: the script component host, the execution order, the export hooks, the
// binding of scriptable objects made with the managed constructor.
void InstallMonoBehaviourHost();
void UninstallMonoBehaviourHost();

void RegisterClass_MonoBehaviour();
// The class initializer of the engine's start-up: registers the engine-message dispatcher.
void InitializeClass_MonoBehaviour();
