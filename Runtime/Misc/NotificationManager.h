#pragma once
// The global manager of manager-table slot 12 (GetNotificationManager, from ManagerTable.h):
// delivers notification messages (OptionNotification) to observers registered for a message and a
// target object, whatever game object they live on. Also the helper that sends an ordinary message to
// every object on an intrusive user list.
//
// Threading: main thread only. Receivers are opaque: the manager never owns or dereferences them; an
// observer removes its observations (RemoveObserver) before it goes away.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"

class LinkedList;
class MessageIdentifier;

// Called with the posted target (may be null) and the receiver given to AddObserver.
typedef void (*NotificationCallback)(Object* target, void* receiver);

class NotificationManager : public GlobalGameManager
{
public:
    // Numbers the notification messages by name and writes each index into the registered identifiers.
    explicit NotificationManager(MemoryLabel label, ObjectCreationMode mode = CreateAndRegister);
    ~NotificationManager() override;

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // No persistent fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        GlobalGameManager::Transfer(transfer);
    }

    // Observes the message for the target (null: posts for no target). Adding twice keeps two entries.
    // Refused (logged) for a message that is not a numbered notification, and for a null callback.
    void AddObserver(const MessageIdentifier& message, NotificationCallback callback, void* receiver,
                     Object* target);
    // Removes every observation of the receiver for the message, whatever its target; true when any was.
    bool RemoveObserver(const MessageIdentifier& message, void* receiver);
    // Calls the first-added observation of the target's id (0 for null), if any: one call per post.
    void PostNotification(const MessageIdentifier& message, Object* target);

    // Number of notification messages this manager numbered.
    int GetNotificationCount() const;

    static int GetClassIDStatic() { return CLASS_NotificationManager; }
    static const char* GetClassStringStatic() { return "NotificationManager"; }

private:
    struct Observers;
    // The observation maps, one per notification message, in labelled memory owned by the manager.
    Observers* m_Observers;
};

// Sends the message with all-zero data to the object of every element of the list, oldest first. Every
// element must be a ListNode<Object>; elements with no object are skipped. A receiver may unlink itself or
// empty the list while it is handled.
void SendMessageToUsers(LinkedList& users, const MessageIdentifier& message);

// Registers "NotificationManager" (class id 52, base GlobalGameManager), registering its base first.
void RegisterClass_NotificationManager();
