/*
 * Keeps callbacks for notification messages and calls them when a message is posted for a target.
 * The constructor sorts the notifications by name, gives each its position as index and makes one
 * multimap per position. Adding, removing and posting share one lookup that turns that index into
 * the message's multimap, keyed by the target's instance id, so identifiers must be numbered
 * before they are used here. A separate helper walks an intrusive list and sends an ordinary
 * message to each element's object.
 */
#include "Runtime/Misc/NotificationManager.h"

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kNotificationManagerFile = "Runtime/Misc/NotificationManager";

struct Observation
{
    // Kept as a bare address: removal compares it and posting hands it back to the callback.
    void* receiver;
    NotificationCallback callback;
};

// Equal keys keep insertion order (a multimap inserts at the upper end of its equal range).
typedef std::multimap<InstanceID, Observation, std::less<InstanceID>,
                      STLAllocator<std::pair<const InstanceID, Observation>>>
    ObserverMap;
} // namespace

struct NotificationManager::Observers
{
    explicit Observers(MemoryLabel label) : maps(STLAllocator<ObserverMap>(label)) {}
    std::vector<ObserverMap, STLAllocator<ObserverMap>> maps;
};

namespace
{
// The message's map, or null (logged) when the message is not one of the numbered notifications.
ObserverMap* FindMap(std::vector<ObserverMap, STLAllocator<ObserverMap>>& maps,
                     const MessageIdentifier& message, int line)
{
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends:
    // -1 becomes 4294967295, which is not below the map count.
    if (message.IsNotification() && static_cast<uint32_t>(message.messageIndex) < maps.size())
        return &maps[static_cast<size_t>(message.messageIndex)];
    LogMessageString(std::string("The message: ") + message.name + " is not a notification message.", 0,
                     kNotificationManagerFile, line, kLogModeError);
    return nullptr;
}
} // namespace

NotificationManager::NotificationManager(MemoryLabel label, ObjectCreationMode)
    : GlobalGameManager(label), m_Observers(HALVO_NEW(Observers, label)(label))
{
    // A temporary table, needed only while the indices are handed out; its order decides them.
    SortedMessageIdentifiers notifications{
        MessageNameLess(), STLAllocator<std::pair<const char* const, MessageIdentifier>>(kMemSTL)};
    CollectMessageIdentifiers(notifications, true);

    // Every map is copied from this prototype, which is how the label reaches the maps' own
    // allocators.
    const ObserverMap empty{std::less<InstanceID>(),
                            STLAllocator<std::pair<const InstanceID, Observation>>(label)};
    // One map per sorted name, so each index written below is smaller than the map count.
    m_Observers->maps.assign(notifications.size(), empty);

    RegisteredMessageIdentifiers& registered = GetRegisteredMessageIdentifiers();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        MessageIdentifier& identifier = *registered[i];
        if (!identifier.IsNotification())
            continue;
        // Counts positions in sorted order. With the names A, B and C, an identifier named B gets
        // 1 and its observations live in maps[1].
        int index = 0;
        for (SortedMessageIdentifiers::const_iterator it = notifications.begin(); it != notifications.end();
             ++it, ++index)
        {
            // Compared by text, not by pointer, so several registered identifiers with the same
            // name get the same index and share one map.
            if (std::strcmp(it->first, identifier.name) == 0)
            {
                identifier.messageIndex = index;
                break;
            }
        }
    }
}

NotificationManager::~NotificationManager()
{
    HALVO_DELETE(m_Observers, GetMemoryLabel());
}

int NotificationManager::GetClassID() const
{
    return CLASS_NotificationManager;
}

void NotificationManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, "NotificationManager");
}

int NotificationManager::GetNotificationCount() const
{
    return static_cast<int>(m_Observers->maps.size());
}

void NotificationManager::AddObserver(const MessageIdentifier& message, NotificationCallback callback,
                                      void* receiver, Object* target)
{
    ObserverMap* map = FindMap(m_Observers->maps, message, __LINE__);
    if (map == nullptr)
        return;
    if (callback == nullptr)
    {
        LogMessageString(std::string("An observer of the message: ") + message.name + " needs a callback.", 0,
                         kNotificationManagerFile, __LINE__, kLogModeError);
        return;
    }
    // Only the id is stored, so the target object is not touched again through this entry.
    const InstanceID targetID = target != nullptr ? target->GetInstanceID() : 0;
    map->insert(std::make_pair(targetID, Observation{receiver, callback}));
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& message, void* receiver)
{
    ObserverMap* map = FindMap(m_Observers->maps, message, __LINE__);
    if (map == nullptr)
        return false;
    bool removed = false;
    // The map is ordered by target id, not by receiver, so finding a receiver takes a walk over
    // every entry.
    for (ObserverMap::iterator it = map->begin(); it != map->end();)
    {
        if (it->second.receiver == receiver)
        {
            // Erasing invalidates the iterator; the returned one already points at the next entry,
            // which is why only the other branch increments.
            it = map->erase(it);
            removed = true;
        }
        else
            ++it;
    }
    return removed;
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* target)
{
    ObserverMap* map = FindMap(m_Observers->maps, message, __LINE__);
    if (map == nullptr)
        return;
    const InstanceID targetID = target != nullptr ? target->GetInstanceID() : 0;
    // The lower end of the equal range is the observation added first.
    ObserverMap::const_iterator found = map->lower_bound(targetID);
    // lower_bound gives the first key not less than the id. With keys 3 and 9, a post for id 5
    // lands on 9, so the key must be compared before the entry is used.
    if (found == map->end() || found->first != targetID)
        return;
    // A copy: the callback may add or remove observations.
    const Observation observation = found->second;
    observation.callback(target, observation.receiver);
}

void SendMessageToUsers(LinkedList& users, const MessageIdentifier& message)
{
    MessageHandler& handler = GetMessageHandler();
    // Walks from the back, where the oldest element is.
    LinkedListElement* element = users.prev;
    while (element != &users && element != nullptr)
    {
        // Read before the message goes out, because the receiver may unlink its own element and
        // with it this step.
        LinkedListElement* following = element->prev;
        Object* object = static_cast<ListNode<Object>*>(element)->GetData();
        if (object != nullptr)
        {
            // Built anew for each object, so nothing a handler does to it carries over to the next
            // one.
            MessageData data;
            handler.HandleMessage(object, message, data);
        }
        if (users.empty())
            break;
        // The receiver unlinked a neighbour instead of itself: the saved step is gone, so stop safely.
        if (following != &users && !following->IsInList())
            break;
        element = following;
    }
}

void RegisterClass_NotificationManager()
{
    // The base record has to exist before the derived class names it as its parent; the test
    // avoids registering the base twice.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_NotificationManager, CLASS_GlobalGameManager, "NotificationManager",
                          static_cast<int>(sizeof(NotificationManager)), &ProduceObject<NotificationManager>,
                          false);
}
