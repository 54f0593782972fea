#pragma once
// The per-phase update managers. Each keeps the behaviours that want one phase call, grouped by execution
// order (ascending; negative first) and, within one order, called first joined, first called. A node that
// joins lands in its order's pending list and is first called by the next pass; leaving is unlinking the
// node, allowed at any time, also from inside a pass and from inside the behaviour's own call.
//
// Ownership: a manager owns its list heads, never the nodes or behaviours; an owner unlinks its nodes before
// it is destroyed. Main thread only; no locks.

#include <cstddef>
#include <initializer_list>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;
class BaseBehaviourManager;

// What a behaviour kind embeds once per phase it can join: the list element and the behaviour it stands
// for. In at most one list at a time.
typedef ListNode<Behaviour> BehaviourListNode;

// Which Behaviour call a pass makes.
enum BehaviourPassKind
{
    kBehaviourPassUpdate = 0,
    kBehaviourPassLateUpdate = 1,
    kBehaviourPassFixedUpdate = 2,
};

// Another way of running a pass, installed by the scripting layer: it keeps its own copy of the lists,
// told of every join here and of every leave by the behaviours themselves. The lists stay the truth.
class BehaviourPassRunner
{
public:
    virtual ~BehaviourPassRunner() {}
    // After the node was linked into the pending list of executionOrder.
    virtual void Joined(BaseBehaviourManager& manager, BehaviourListNode& node, int executionOrder) = 0;
    // Runs the pass after the lists were integrated; false: the manager walks its lists itself.
    virtual bool RunPass(BaseBehaviourManager& manager, BehaviourPassKind kind) = 0;
};

// Null removes the runner. Main thread; the runner must outlive its installation.
void SetBehaviourPassRunner(BehaviourPassRunner* runner);
BehaviourPassRunner* GetBehaviourPassRunner();

class BaseBehaviourManager
{
public:
    BaseBehaviourManager();
    // Unlinks every node of every list (the behaviours are not touched), then frees the list heads.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // One pass of this manager's phase.
    virtual void Update() = 0;

    // Moves the node (from whatever list holds it) to the front of the pending list of executionOrder.
    // The node's data must point at a live behaviour for as long as the node stays linked; a node without
    // one is refused (assert).
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Moves every pending node into its active list, keeping the order of joining.
    void IntegrateLists();

    void CallUpdate();
    void CallFixedUpdate();
    void CallLateUpdate();

    // Number of execution orders seen so far; entries stay until the manager is destroyed.
    size_t GetExecutionOrderCount() const { return m_Lists.size(); }
    // Active plus pending nodes of one execution order (walks the lists).
    size_t GetBehaviourCount(int executionOrder) const;
    // Every linked node in the order the next pass calls them (ascending order; within one, active nodes
    // then pending ones, each in the order they joined).
    void VisitBehaviours(void (*visit)(BehaviourListNode& node, int executionOrder, void* context),
                         void* context) const;

private:
    struct Lists
    {
        LinkedList* active;
        LinkedList* pending;
    };
    typedef std::map<int, Lists, std::less<int>, STLAllocator<std::pair<const int, Lists>>> ListMap;

    template <void (Behaviour::*Call)(), BehaviourPassKind Kind> void CommonUpdate();

    ListMap m_Lists;
};

// Calls Behaviour::Update.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::FixedUpdate, once per fixed time step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::LateUpdate.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The later second Update pass of the frame.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The process-wide managers: they exist between CreateBehaviourManagers and DestroyBehaviourManagers (the
// class initialisation and cleanup of Behaviour call them); using one outside that span is a programmer
// error.
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();

// Creates the four managers, each empty, unless they exist already.
void CreateBehaviourManagers();
// Deletes the four managers; nothing when they do not exist.
void DestroyBehaviourManagers();
bool BehaviourManagersExist();
