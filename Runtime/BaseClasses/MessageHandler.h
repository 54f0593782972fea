#pragma once
// Delivery of messages to components. Engine classes register, per message, the native function that
// handles it (RegisterMessageCallback); script behaviours register one general dispatcher
// (RegisterAllMessagesHandler). At start-up the messages are numbered (MessageHandler::BuildMessageTable)
// and the registrations are folded along the class hierarchy into the one MessageHandler
// (BuildMessageHandlers): a bit matrix class x message, so that sending costs one bit test and one call.
// Notification messages are left to the notification manager.
//
// Threading: main thread only. Registration and building happen at start-up before any message is sent;
// registrations after BuildMessageHandlers have no effect on sending.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

// A handler is called with a live receiver, the message index and the sender's data.
typedef void (*MessageCallback)(Object* receiver, int messageIndex, MessageData& data);
// Whether a general dispatcher would deliver the message to this receiver (data all zero).
typedef bool (*CanHandleMessageCallback)(Object* receiver, int messageIndex, MessageData& data);

// One class's registrations: handlers and their expected parameter types indexed by message index.
struct ClassMessageHandlers
{
    ClassMessageHandlers();

    bool HasHandler(int messageIndex) const
    {
        return static_cast<uint32_t>(messageIndex) < handlers.size() && handlers[messageIndex] != nullptr;
    }

    dynamic_array<MessageCallback> handlers;    // null = none
    dynamic_array<int> parameterTypes;          // parallel to handlers; 0 = unchecked
    MessageCallback generalMessage;             // null = none
    CanHandleMessageCallback willHandleMessage; // set together with generalMessage
};

// Byte-wise name order (strcmp compares as unsigned char).
struct MessageNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, MessageIdentifier, MessageNameLess,
                 STLAllocator<std::pair<const char* const, MessageIdentifier>>>
    SortedMessageIdentifiers;

typedef dynamic_array<MessageIdentifier*> RegisteredMessageIdentifiers;

// The identifiers constructed so far, in construction order; created on first use (label "Permanent").
RegisteredMessageIdentifiers& GetRegisteredMessageIdentifiers();
// Frees the list at shutdown; identifiers constructed afterwards start a new one.
void ClearRegisteredMessageIdentifiers();

// Copies of the registered identifiers whose notification bit equals `notifications`, by name; a name
// defined twice keeps its first definition and logs a conflict when the definitions differ.
void CollectMessageIdentifiers(SortedMessageIdentifiers& output, bool notifications);

class MessageHandler
{
public:
    MessageHandler();

    // Numbers the messages without the notification bit in name order and writes each index into every
    // registered identifier of that name.
    void BuildMessageTable();

    // Takes the folded registrations (indexed by class id) and builds the bit matrix.
    void Initialize(const std::vector<ClassMessageHandlers, STLAllocator<ClassMessageHandlers>>& classes);

    // The one bit test of sending: false for class ids and indexes outside the table (notifications).
    bool HasMessageCallback(int classID, int messageIndex) const
    {
        if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return false;
        const size_t bit = static_cast<size_t>(classID) +
                           static_cast<size_t>(messageIndex) * static_cast<size_t>(m_ClassCount);
        return ((m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u) != 0;
    }
    bool HasMessageCallback(int classID, const MessageIdentifier& message) const
    {
        return HasMessageCallback(classID, message.messageIndex);
    }

    // Switches delivery of a message to one class on or off (the class keeps its handler); nothing for class
    // ids and indexes outside the table.
    void SetMessageCallbackEnabled(int classID, int messageIndex, bool enabled)
    {
        if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
            return;
        const size_t bit = static_cast<size_t>(classID) +
                           static_cast<size_t>(messageIndex) * static_cast<size_t>(m_ClassCount);
        if (enabled)
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        else
            m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
    }

    // Delivers to the receiver when its class handles the message; otherwise (or for null) nothing.
    void HandleMessage(Object* receiver, const MessageIdentifier& message, MessageData& data);
    // Calls the class's handler for the index, else its general dispatcher. Callers test the bit first.
    // Nothing is called when the receiver is not of the class (or derived from it).
    void CallHandler(int classID, Object* receiver, int messageIndex, MessageData& data);
    // Whether the class's handler or dispatcher would take the message for this receiver; false when the
    // receiver is not of the class. A dispatcher registered without a test takes every message.
    bool WillHandleMessage(int classID, Object* receiver, const MessageIdentifier& message);

    // Entries of the message table; an index outside it answers an unnamed entry, "" and 0.
    MessageIdentifier GetMessageIdentifier(int messageIndex) const;
    const char* GetMessageName(int messageIndex) const;
    int GetMessageParameterType(int messageIndex) const;
    // -1 for a name that is not in the table.
    int MessageNameToIndex(const char* name) const;

    // Messages in the table (set by BuildMessageTable).
    int GetMessageCount() const { return static_cast<int>(m_MessageTable.size()); }
    int GetClassCount() const { return m_ClassCount; }

private:
    // The handler or dispatcher of a class in range for a message in range, without any test.
    void Dispatch(int classID, Object* receiver, int messageIndex, MessageData& data);

    typedef std::map<const char*, int, MessageNameLess, STLAllocator<std::pair<const char* const, int>>>
        NameToIndex;

    dynamic_array<uint32_t> m_SupportedMessages;
    std::vector<ClassMessageHandlers, STLAllocator<ClassMessageHandlers>> m_ClassHandlers;
    int m_ClassCount;
    int m_MessageCount; // columns of the bit set; 0 until Initialize

    std::vector<MessageIdentifier, STLAllocator<MessageIdentifier>> m_MessageTable;
    NameToIndex m_NameToIndex;
};

// The one global instance; lives for the whole process.
MessageHandler& GetMessageHandler();

// Start-up registration (before BuildMessageHandlers). The message must already be numbered; the
// handler receives only messages whose data has the given parameter type (0 = unchecked).
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback handler,
                             int parameterType);
// The general dispatcher of a class (script behaviours): it receives every message with OptionScripts.
void RegisterAllMessagesHandler(int classID, MessageCallback dispatcher, CanHandleMessageCallback willHandle);
// Folds the registrations along the class hierarchy (nearest ancestor wins) into GetMessageHandler()
// and empties the registration table.
void BuildMessageHandlers();
