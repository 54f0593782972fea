/*
 * Runs the update, late update and fixed update passes of script behaviours through one managed
 * loop, entered by unmanaged thunks, and keeps that loop's copy of the lists in step with the
 * native managers. A join gives the behaviour's slot a fresh key, a leave zeroes that key and
 * sends it to the loop, and a retarget resends the slot under the key it has. The loop calls back
 * through the internal calls in the table near the end. Installing first obtains the thunks, then
 * replays the nodes already listed, and only then hooks the runner into the managers.
 */
#include "Runtime/Mono/ScriptPassRunner.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Flags of a slot, as the managed loop reads them.
const int kNeedsStart = 1;
// Set when Send has no plain message to offer; the method argument is then null and the loop has
// to come back through Internal_CallFromEngine.
const int kEngineCall = 2;

// Passes are numbered 0 to 2. The number indexes the per-pass arrays, so a pass from outside is
// checked against this count first.
const int kPassCount = 3;

// A thunk takes the managed arguments plus a trailing exception pointer, so each type has one
// parameter more than the count Install looks up: Join is found with 7 and declared with 8.
typedef void (*RunThunk)(int pass, MonoException** exception);
typedef void (*JoinThunk)(int pass, int64_t key, int order, MonoObject* target, MonoObject* method, int instanceID,
                          int flags, MonoException** exception);
typedef void (*LeaveThunk)(int pass, int64_t key, int order, MonoException** exception);
typedef void (*ClearThunk)(MonoException** exception);

// Null while the managers do not exist and for an unknown pass, so callers test the result.
BaseBehaviourManager* ManagerOfPass(int pass)
{
    if (!BehaviourManagersExist())
        return nullptr;
    switch (pass)
    {
    case kBehaviourPassUpdate:
        return &GetBehaviourManager();
    case kBehaviourPassLateUpdate:
        return &GetLateBehaviourManager();
    case kBehaviourPassFixedUpdate:
        return &GetFixedBehaviourManager();
    default:
        return nullptr;
    }
}

// Matches by address. The result is -1 for a manager that runs none of the passes, and for any
// manager while ManagerOfPass returns null.
int PassOfManager(BaseBehaviourManager& manager)
{
    for (int pass = 0; pass < kPassCount; ++pass)
        if (ManagerOfPass(pass) == &manager)
            return pass;
    return -1;
}

// A message the loop can call through a delegate: an instance method without parameters returning nothing.
bool IsPlainMessage(ScriptingMethod* method)
{
    if (method == nullptr || !method->isInstance)
        return false;
    // A message that returns a value, such as an IEnumerator, fails the void test, and Send then
    // marks its slot with kEngineCall.
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature != nullptr && mono_signature_get_param_count(signature) == 0 &&
           mono_type_get_type(mono_signature_get_return_type(signature)) == MONO_TYPE_VOID;
}

// A thunk hands a managed exception back through its last argument instead of unwinding native
// frames, so each thunk call is followed by this; null means nothing was thrown.
void ReportRunnerException(MonoException* exception)
{
    if (exception != nullptr)
        ReportScriptException(exception, 0, std::string());
}

class ScriptPassRunner : public BehaviourPassRunner
{
public:
    // All or nothing: m_Installed is set only once the class, the five methods and their thunks
    // are found. A false result leaves the managers without this runner.
    bool Install(MonoImage* image)
    {
        MonoClass* klass = image != nullptr ? mono_class_from_name(image, "HalvoEngine", "BehaviourPassRunner")
                                            : nullptr;
        if (klass == nullptr)
            return false;
        // The number is the parameter count Mono matches along with the name. A managed method
        // whose count changes is no longer found, and the install fails.
        MonoMethod* run = mono_class_get_method_from_name(klass, "Run", 1);
        MonoMethod* join = mono_class_get_method_from_name(klass, "Join", 7);
        MonoMethod* leave = mono_class_get_method_from_name(klass, "Leave", 3);
        MonoMethod* retarget = mono_class_get_method_from_name(klass, "Retarget", 7);
        MonoMethod* clear = mono_class_get_method_from_name(klass, "Clear", 0);
        if (run == nullptr || join == nullptr || leave == nullptr || retarget == nullptr || clear == nullptr)
            return false;
        m_Run = reinterpret_cast<RunThunk>(mono_method_get_unmanaged_thunk(run));
        m_Join = reinterpret_cast<JoinThunk>(mono_method_get_unmanaged_thunk(join));
        m_Leave = reinterpret_cast<LeaveThunk>(mono_method_get_unmanaged_thunk(leave));
        m_Retarget = reinterpret_cast<JoinThunk>(mono_method_get_unmanaged_thunk(retarget));
        m_Clear = reinterpret_cast<ClearThunk>(mono_method_get_unmanaged_thunk(clear));
        if (m_Run == nullptr || m_Join == nullptr || m_Leave == nullptr || m_Retarget == nullptr || m_Clear == nullptr)
            return false;
        // This has to come before the replay below, because Joined sets m_Foreign again for a list
        // that still holds a foreign node.
        for (int pass = 0; pass < kPassCount; ++pass)
        {
            m_Foreign[pass] = false;
            m_Running[pass] = false;
        }
        // Joined returns at once while this is false, so it must be set before the lists are
        // replayed.
        m_Installed = true;
        // The behaviours in the lists already join in the order the next pass calls them.
        for (int pass = 0; pass < kPassCount; ++pass)
            if (BaseBehaviourManager* manager = ManagerOfPass(pass))
            {
                VisitContext context = {this, manager};
                manager->VisitBehaviours(&JoinVisited, &context);
            }
        return true;
    }

    // The behaviours keep their slot keys. After a new install the replay sends each old key to
    // Leave before joining again, so the managed loop must accept a leave for a key it does not
    // hold.
    void Uninstall()
    {
        if (!m_Installed)
            return;
        MonoException* exception = nullptr;
        m_Clear(&exception);
        ReportRunnerException(exception);
        m_Installed = false;
    }

    bool IsInstalled() const { return m_Installed; }

    void Joined(BaseBehaviourManager& manager, BehaviourListNode& node, int executionOrder) override
    {
        if (!m_Installed)
            return;
        const int pass = PassOfManager(manager);
        if (pass < 0)
            return;
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(node.GetData());
        // The node must be the very one the behaviour owns for this pass; a node of another kind
        // that leads to the same behaviour counts as foreign.
        if (behaviour == nullptr || &behaviour->GetPassNode(pass) != &node)
        {
            // The loop knows script behaviours only: this manager keeps walking its own lists.
            m_Foreign[pass] = true;
            return;
        }
        // A node that joins again gives up its old slot first. With key 5 and order 0 stored and
        // m_LastKey at 5, a join at order 100 sends a leave for (5, 0), then a join for (6, 100).
        Leave(*behaviour, pass);
        Join(*behaviour, pass, executionOrder);
    }

    // Returns whether the managed loop took the pass; on false the manager has to walk its own
    // lists.
    bool RunPass(BaseBehaviourManager& manager, BehaviourPassKind kind) override
    {
        if (!m_Installed)
            return false;
        const int pass = PassOfManager(manager);
        // The comparison with kind comes first because pass may be -1, which must not index the
        // arrays.
        if (pass != static_cast<int>(kind) || m_Foreign[pass] || m_Running[pass])
            return false;
        m_Running[pass] = true;
        MonoException* exception = nullptr;
        m_Run(pass, &exception);
        // Reached even when managed code threw, since the exception comes back as a value;
        // otherwise the pass would stay locked out of the loop. The result is still true, so the
        // manager does not call the same behaviours a second time.
        m_Running[pass] = false;
        ReportRunnerException(exception);
        return true;
    }

    void Leave(MonoBehaviour& behaviour, int pass)
    {
        MonoBehaviour::PassSlot& slot = behaviour.GetPassSlot(pass);
        if (slot.key == 0)
            return;
        const int64_t key = slot.key;
        // Cleared before the thunk runs and even when no loop is installed, so a second leave of
        // the same slot does nothing.
        slot.key = 0;
        if (!m_Installed)
            return;
        MonoException* exception = nullptr;
        m_Leave(pass, key, slot.order, &exception);
        ReportRunnerException(exception);
    }

    // Key and order stay as they were; Send works out the instance, method and flags anew. A slot
    // that is not joined is skipped.
    void Retarget(MonoBehaviour& behaviour, int pass)
    {
        const MonoBehaviour::PassSlot& slot = behaviour.GetPassSlot(pass);
        if (slot.key == 0 || !m_Installed)
            return;
        Send(m_Retarget, behaviour, pass, slot);
    }

private:
    struct VisitContext
    {
        ScriptPassRunner* runner;
        BaseBehaviourManager* manager;
    };

    // Going through Joined rather than Join lets the replay mark foreign nodes too.
    static void JoinVisited(BehaviourListNode& node, int executionOrder, void* context)
    {
        VisitContext& visit = *static_cast<VisitContext*>(context);
        visit.runner->Joined(*visit.manager, node, executionOrder);
    }

    void Join(MonoBehaviour& behaviour, int pass, int executionOrder)
    {
        MonoBehaviour::PassSlot& slot = behaviour.GetPassSlot(pass);
        // Incrementing first makes 1 the lowest key, which leaves 0 to mean "not joined". Send
        // reads the key and order from the slot, so both are stored before it is called.
        slot.key = ++m_LastKey;
        slot.order = executionOrder;
        Send(m_Join, behaviour, pass, slot);
    }

    // Flags for a behaviour not yet started: 1 with a plain message, 1 | 2 = 3 with one that
    // returns a value or with no instance. Once it has started, a plain message gives 0.
    void Send(JoinThunk thunk, MonoBehaviour& behaviour, int pass, const MonoBehaviour::PassSlot& slot)
    {
        MonoObject* target = behaviour.GetInstance();
        ScriptingMethod* method = target != nullptr ? behaviour.GetMethod(pass) : nullptr;
        int flags = behaviour.DidStart() ? 0 : kNeedsStart;
        MonoObject* methodObject = nullptr;
        if (method != nullptr && IsPlainMessage(method))
        {
            // With a null class argument Mono reflects the method on the class that declares it.
            methodObject = reinterpret_cast<MonoObject*>(
                mono_method_get_object(mono_domain_get(), method->monoMethod, nullptr));
        }
        else
            flags |= kEngineCall;
        MonoException* exception = nullptr;
        thunk(pass, slot.key, slot.order, target, methodObject, behaviour.GetInstanceID(), flags, &exception);
        ReportRunnerException(exception);
    }

    // The thunks are called only behind a check of m_Installed; an install that fails halfway can
    // leave some of them set.
    RunThunk m_Run = nullptr;
    JoinThunk m_Join = nullptr;
    LeaveThunk m_Leave = nullptr;
    JoinThunk m_Retarget = nullptr;
    ClearThunk m_Clear = nullptr;
    bool m_Installed = false;
    // Only Install clears this, so a pass stays with its manager even after the foreign node has
    // left. Script joins and leaves are still sent meanwhile.
    bool m_Foreign[kPassCount] = {};
    bool m_Running[kPassCount] = {};
    // Keys grow with every join, across installations, so a stale key never names another slot.
    int64_t m_LastKey = 0;
};

ScriptPassRunner gRunner;

MonoBehaviour* BehaviourOfWrapper(ScriptingObjectWrapper* wrapper)
{
    return WrapperToObject<MonoBehaviour>(wrapper);
}

// The behaviour's Start, once, before its first call of a pass; whether the pass still calls it.
ScriptingBool BehaviourPassRunner_StartBehaviour(ScriptingObjectWrapper* wrapper, int pass)
{
    MonoBehaviour* behaviour = BehaviourOfWrapper(wrapper);
    // The pass number comes from managed code, so it is checked before the behaviour uses it; 0
    // tells the loop to skip the call.
    if (behaviour == nullptr || pass < 0 || pass >= kPassCount)
        return 0;
    return BoolToScriptingBool(behaviour->PrepareForPassCall(pass));
}

// A message the loop cannot call itself, called as the engine calls it.
void BehaviourPassRunner_CallFromEngine(ScriptingObjectWrapper* wrapper, int pass)
{
    MonoBehaviour* behaviour = BehaviourOfWrapper(wrapper);
    if (behaviour != nullptr && pass >= 0 && pass < kPassCount)
        behaviour->CallPassMessage(pass);
}

// Unlike ReportRunnerException, this path carries an instance ID; the loop receives those IDs from
// Send.
void BehaviourPassRunner_ReportException(MonoObject* exception, int instanceID)
{
    ReportScriptExceptionFromPass(reinterpret_cast<MonoException*>(exception), instanceID);
}

// Each name must match the managed extern declaration. The casts to const void* drop the
// signatures, so the compiler will not notice when a function's parameters and its declaration
// drift apart.
const InternalCallEntry kBehaviourPassInternalCalls[] = {
    {"HalvoEngine.BehaviourPassRunner::Internal_StartBehaviour",
     reinterpret_cast<const void*>(&BehaviourPassRunner_StartBehaviour)},
    {"HalvoEngine.BehaviourPassRunner::Internal_CallFromEngine",
     reinterpret_cast<const void*>(&BehaviourPassRunner_CallFromEngine)},
    {"HalvoEngine.BehaviourPassRunner::Internal_ReportException",
     reinterpret_cast<const void*>(&BehaviourPassRunner_ReportException)},
    {"HalvoEngine.BehaviourPassRunner::Internal_ParkCoroutine",
     reinterpret_cast<const void*>(&ManagedCoroutineStep_Park)},
    {"HalvoEngine.BehaviourPassRunner::Internal_EndCoroutineStep",
     reinterpret_cast<const void*>(&ManagedCoroutineStep_End)},
};
} // namespace

InternalCallGroup GetBehaviourPassInternalCalls()
{
    return {kBehaviourPassInternalCalls, sizeof(kBehaviourPassInternalCalls) / sizeof(kBehaviourPassInternalCalls[0])};
}

void InstallScriptPassRunner(MonoImage* engineImage)
{
    // Clears the old copy while the old thunks are still in place, before Install overwrites them.
    UninstallScriptPassRunner();
    if (gRunner.Install(engineImage))
        SetBehaviourPassRunner(&gRunner);
    // Runs whether or not the pass runner could be installed.
    InstallManagedCoroutineSteps(engineImage);
}

void UninstallScriptPassRunner()
{
    // Another runner set in the meantime stays. Unhooking comes first, so the managers no longer
    // reach this runner when its copy is cleared.
    if (GetBehaviourPassRunner() == &gRunner)
        SetBehaviourPassRunner(nullptr);
    gRunner.Uninstall();
    UninstallManagedCoroutineSteps();
}

bool IsScriptPassRunnerInstalled()
{
    return gRunner.IsInstalled();
}

void LeaveScriptPasses(MonoBehaviour& behaviour)
{
    for (int pass = 0; pass < kPassCount; ++pass)
        gRunner.Leave(behaviour, pass);
}

void RetargetScriptPasses(MonoBehaviour& behaviour)
{
    for (int pass = 0; pass < kPassCount; ++pass)
        gRunner.Retarget(behaviour, pass);
}
