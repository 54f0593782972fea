#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
BaseBehaviourManager* gBehaviourManager = nullptr;
BaseBehaviourManager* gFixedBehaviourManager = nullptr;
BaseBehaviourManager* gLateBehaviourManager = nullptr;
BaseBehaviourManager* gUpdateManager = nullptr;
BehaviourPassRunner* gPassRunner = nullptr;

BaseBehaviourManager& Checked(BaseBehaviourManager* manager)
{
    HalvoAssert(manager != nullptr);
    return *manager;
}

inline Behaviour* BehaviourOf(LinkedListElement* element)
{
    // Only AddBehaviour links into these lists, and it takes behaviour nodes.
    return static_cast<BehaviourListNode*>(element)->GetData();
}
} // namespace

BaseBehaviourManager::BaseBehaviourManager()
    : m_Lists(std::less<int>(), STLAllocator<std::pair<const int, Lists>>(kMemNewDelete))
{
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (ListMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        if (it->second.active != nullptr)
            it->second.active->Clear();
        if (it->second.pending != nullptr)
            it->second.pending->Clear();
        delete it->second.active;
        delete it->second.pending;
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    // A node without behaviour would be called through null by the next pass.
    HalvoAssert(node.GetData() != nullptr);
    if (node.GetData() == nullptr)
        return;
    Lists& lists = m_Lists.insert(ListMap::value_type(executionOrder, Lists{nullptr, nullptr})).first->second;
    if (lists.active == nullptr)
    {
        lists.active = new LinkedList();
        lists.pending = new LinkedList();
    }
    lists.pending->PushFront(node);
    if (gPassRunner != nullptr)
        gPassRunner->Joined(*this, node, executionOrder);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (ListMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        // Oldest pending node first, so the active list keeps the order of joining.
        LinkedList& pending = *it->second.pending;
        LinkedList& active = *it->second.active;
        while (!pending.empty())
            active.PushFront(*pending.back());
    }
}

size_t BaseBehaviourManager::GetBehaviourCount(int executionOrder) const
{
    ListMap::const_iterator it = m_Lists.find(executionOrder);
    if (it == m_Lists.end())
        return 0;
    return it->second.active->Size() + it->second.pending->Size();
}

void BaseBehaviourManager::VisitBehaviours(void (*visit)(BehaviourListNode& node, int executionOrder, void* context),
                                           void* context) const
{
    for (ListMap::const_iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        // Both lists hold their oldest node at the back.
        for (LinkedList* list : {it->second.active, it->second.pending})
            for (LinkedListElement* element = list->prev; element != list; element = element->prev)
                visit(*static_cast<BehaviourListNode*>(element), it->first, context);
    }
}

template <void (Behaviour::*Call)(), BehaviourPassKind Kind> void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    if (gPassRunner != nullptr && gPassRunner->RunPass(*this, Kind))
        return;
    // Entries created during the pass hold only pending nodes, so they call nothing before the next pass;
    // map iterators survive those insertions.
    for (ListMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        LinkedList& active = *it->second.active;
        // The nodes still to call wait in a local list: one that leaves before its turn is unlinked from
        // here and not called. Each node is back in the active list before its call, so the behaviour may
        // leave, rejoin or be destroyed from inside it.
        LinkedList toCall;
        toCall.Swap(active);
        while (!toCall.empty())
        {
            LinkedListElement* current = toCall.back();
            active.PushFront(*current);
            (BehaviourOf(current)->*Call)();
        }
    }
}

void BaseBehaviourManager::CallUpdate()
{
    CommonUpdate<&Behaviour::Update, kBehaviourPassUpdate>();
}

void BaseBehaviourManager::CallFixedUpdate()
{
    CommonUpdate<&Behaviour::FixedUpdate, kBehaviourPassFixedUpdate>();
}

void BaseBehaviourManager::CallLateUpdate()
{
    CommonUpdate<&Behaviour::LateUpdate, kBehaviourPassLateUpdate>();
}

void BehaviourManager::Update()
{
    CallUpdate();
}

void FixedBehaviourManager::Update()
{
    CallFixedUpdate();
}

void LateBehaviourManager::Update()
{
    CallLateUpdate();
}

void UpdateManager::Update()
{
    CallUpdate();
}

void SetBehaviourPassRunner(BehaviourPassRunner* runner)
{
    gPassRunner = runner;
}

BehaviourPassRunner* GetBehaviourPassRunner()
{
    return gPassRunner;
}

BaseBehaviourManager& GetBehaviourManager()
{
    return Checked(gBehaviourManager);
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return Checked(gFixedBehaviourManager);
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return Checked(gLateBehaviourManager);
}

BaseBehaviourManager& GetUpdateManager()
{
    return Checked(gUpdateManager);
}

void CreateBehaviourManagers()
{
    if (gBehaviourManager != nullptr)
        return;
    gBehaviourManager = new BehaviourManager();
    gFixedBehaviourManager = new FixedBehaviourManager();
    gLateBehaviourManager = new LateBehaviourManager();
    gUpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    delete gBehaviourManager;
    delete gFixedBehaviourManager;
    delete gLateBehaviourManager;
    delete gUpdateManager;
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}

bool BehaviourManagersExist()
{
    return gBehaviourManager != nullptr;
}
