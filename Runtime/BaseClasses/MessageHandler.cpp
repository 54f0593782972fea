/*
 * Routes messages to callbacks chosen by class id and message index. Callbacks are first collected
 * in a registration table; BuildMessageHandlers then fills each class's gaps from its ancestors
 * and passes the result to Initialize, which checks parameter types and packs the supported pairs
 * into bits. BuildMessageTable has to come before registration, because a callback is stored under
 * its message's index. Running it again discards the built handlers, so callbacks must then be
 * registered and built anew. Sending goes through HandleMessage, or through CallHandler when the
 * caller names the class; both end in Dispatch.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kMessageHandlerFile = "Runtime/BaseClasses/MessageHandler";

typedef std::vector<ClassMessageHandlers, STLAllocator<ClassMessageHandlers>> ClassHandlersTable;

// Filled by the class initialize callbacks, emptied by BuildMessageHandlers.
ClassHandlersTable* s_RegistrationTable = nullptr;
// Highest class id among the component classes + 1; computed on the first registration.
int s_ComponentClassCount = -1;

// Made on first use and kept afterwards: BuildMessageHandlers swaps out the contents, not the
// table object, so later registrations can go on using it.
ClassHandlersTable& GetRegistrationTable()
{
    if (s_RegistrationTable == nullptr)
        s_RegistrationTable =
            HALVO_NEW(ClassHandlersTable, kMemBaseObject)(STLAllocator<ClassMessageHandlers>(kMemBaseObject));
    return *s_RegistrationTable;
}

// Takes the highest id instead of the number of classes, because the table is indexed by id: ids
// 2, 5 and 9 give 10. With no component class registered the answer is 0, and RegistrationRecord
// sizes the table by the requested id alone.
int ComputeComponentClassCount()
{
    int count = 0;
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        return count;
    dynamic_array<int> classIDs(kMemDynamicArray);
    Object::FindAllDerivedClasses(CLASS_Component, &classIDs, false);
    for (size_t i = 0; i < classIDs.size(); ++i)
    {
        if (classIDs[i] + 1 > count)
            count = classIDs[i] + 1;
    }
    return count;
}

// The record of a class in the registration table, growing the table as needed: a class that is not a
// component (or registers before the component classes exist) must not index past its end.
ClassMessageHandlers* RegistrationRecord(int classID, const char* what)
{
    if (classID < 0)
    {
        LogMessageString(std::string(what) + ": the class id " + std::to_string(classID) + " is not valid.",
                         0, kMessageHandlerFile, __LINE__, kLogModeError);
        return nullptr;
    }
    if (s_ComponentClassCount < 0)
        s_ComponentClassCount = ComputeComponentClassCount();
    ClassHandlersTable& table = GetRegistrationTable();
    size_t needed = static_cast<size_t>(s_ComponentClassCount);
    // With a component count of 200, class 250 needs 251 records, while class 30 still gets the
    // full 200, so that most registrations do not resize the table.
    if (static_cast<size_t>(classID) + 1 > needed)
        needed = static_cast<size_t>(classID) + 1;
    if (table.size() < needed)
        table.resize(needed);
    // Points into the vector, so it is good only until the next registration, which may grow the
    // table and move the records.
    return &table[static_cast<size_t>(classID)];
}

std::string MismatchText(const char* name, int classID, int handlerType, int messageType)
{
    return std::string("The message: ") + name + " in the class with classID: " + std::to_string(classID) +
           " uses a parameter type that is different from the message's parameter type: " +
           std::to_string(handlerType) + " != " + std::to_string(messageType) + ".";
}
} // namespace

ClassMessageHandlers::ClassMessageHandlers()
    : handlers(kMemBaseObject), parameterTypes(kMemBaseObject), generalMessage(nullptr),
      willHandleMessage(nullptr)
{
}

MessageHandler::MessageHandler()
    : m_SupportedMessages(kMemBaseObject),
      m_ClassHandlers(STLAllocator<ClassMessageHandlers>(kMemBaseObject)), m_ClassCount(0), m_MessageCount(0),
      m_MessageTable(STLAllocator<MessageIdentifier>(kMemBaseObject)),
      m_NameToIndex(MessageNameLess(), STLAllocator<std::pair<const char* const, int>>(kMemBaseObject))
{
}

// Gives each distinct message name its position in the sorted order as its index, then writes that
// index back into the registered identifiers.
void MessageHandler::BuildMessageTable()
{
    // The built-ins live in their own file; naming it here links them wherever messages are used.
    (void)GetBuiltinMessageIdentifierCount();

    SortedMessageIdentifiers sorted{MessageNameLess(),
                                    STLAllocator<std::pair<const char* const, MessageIdentifier>>(kMemSTL)};
    CollectMessageIdentifiers(sorted, false);

    // Bits built for an older numbering would be read with the new one: drop them until rebuilt.
    m_SupportedMessages.clear_dealloc();
    m_ClassHandlers.clear();
    // With the counts at 0 and no class records, CallHandler and WillHandleMessage turn everything
    // away until Initialize runs.
    m_ClassCount = 0;
    m_MessageCount = 0;

    m_MessageTable.assign(sorted.size(), MessageIdentifier());
    m_NameToIndex.clear();
    int index = 0;
    for (SortedMessageIdentifiers::const_iterator it = sorted.begin(); it != sorted.end(); ++it, ++index)
    {
        m_NameToIndex.insert(std::make_pair(it->second.name, index));
        m_MessageTable[static_cast<size_t>(index)] = it->second;
        m_MessageTable[static_cast<size_t>(index)].messageIndex = index;
    }

    // Every definition of a name shares its index.
    RegisteredMessageIdentifiers& registered = GetRegisteredMessageIdentifiers();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        // The sorted table holds copies. The registered identifiers need the index as well, since
        // HandleMessage and RegisterMessageCallback read it from the identifier they are given.
        NameToIndex::const_iterator found = m_NameToIndex.find(registered[i]->name);
        if (found != m_NameToIndex.end())
            registered[i]->messageIndex = found->second;
    }
}

void MessageHandler::Initialize(
    const std::vector<ClassMessageHandlers, STLAllocator<ClassMessageHandlers>>& classes)
{
    // A copy of the caller's table: handlers with a wrong parameter type are nulled here without
    // touching the original, and the caller may empty its own afterwards.
    m_ClassHandlers = classes;
    m_ClassCount = static_cast<int>(classes.size());
    m_MessageCount = static_cast<int>(m_NameToIndex.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    m_SupportedMessages.clear_dealloc();
    // One bit for each pair of class and message, rounded up to whole 32-bit words: 10 classes and
    // 7 messages make 70 bits, and (70 + 31) / 32 gives 3 words. They start at zero, meaning not
    // supported.
    m_SupportedMessages.resize_initialized((bits + 31) / 32, 0u);

    for (int c = 0; c < m_ClassCount; ++c)
    {
        ClassMessageHandlers& record = m_ClassHandlers[static_cast<size_t>(c)];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = m_MessageTable[static_cast<size_t>(m)];
            bool handles = false;
            // A class's own or inherited handler decides before its general dispatcher, the same
            // order as in Dispatch.
            if (record.HasHandler(m))
            {
                const int handlerType = record.parameterTypes[static_cast<size_t>(m)];
                // A handler registered with parameter type 0 is exempt from the check and is
                // accepted for a message of a different type.
                if (handlerType != 0 && handlerType != message.parameterType)
                {
                    LogMessageString(MismatchText(message.name, c, handlerType, message.parameterType), 0,
                                     kMessageHandlerFile, __LINE__, kLogModeError);
                    // Never called with data it does not expect, even by a caller that skips the bit test.
                    record.handlers[static_cast<size_t>(m)] = nullptr;
                }
                else
                    handles = true;
            }
            else
                handles = record.generalMessage != nullptr && message.ReachesScripts();

            if (handles)
            {
                // All classes of message 0 come first, then all classes of message 1, and so on.
                // With 10 classes, class 3 and message 4 give bit 3 + 4 * 10 = 43, which is word
                // 1, bit 11. Code that reads the bits must use the same formula and the same class
                // count.
                const size_t bit =
                    static_cast<size_t>(c) + static_cast<size_t>(m) * static_cast<size_t>(m_ClassCount);
                m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

namespace
{
// The stored class id is nearly always the receiver's own: equality first, the derivation bit after.
inline bool IsOfClass(const Object& receiver, int classID)
{
    const int own = receiver.GetClassID();
    return own == classID || Object::IsDerivedFrom(own, classID);
}
} // namespace

void MessageHandler::HandleMessage(Object* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (receiver == nullptr)
        return;
    // The receiver's own class: no class test needed.
    const int classID = receiver->GetClassID();
    // A clear bit means that the class has neither a handler of a fitting type nor a dispatcher
    // for this message, so nothing is called. Dispatch does no range check of its own and relies
    // on this test.
    if (HasMessageCallback(classID, message.messageIndex))
        Dispatch(classID, receiver, message.messageIndex, data);
}

// For a caller that names the class itself. The bits are not consulted, so a general dispatcher is
// called here without the ReachesScripts test that Initialize and WillHandleMessage apply.
void MessageHandler::CallHandler(int classID, Object* receiver, int messageIndex, MessageData& data)
{
    // The unsigned casts let one comparison reject both ends of the range: -1 becomes 4294967295,
    // which is above any real count.
    if (receiver == nullptr || static_cast<uint32_t>(classID) >= m_ClassHandlers.size() ||
        static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount))
        return;
    // The class id may come from a file's component list: a handler casts the receiver to its class.
    if (!IsOfClass(*receiver, classID))
        return;
    Dispatch(classID, receiver, messageIndex, data);
}

// Expects a class id within the table and a receiver of that class; the callers see to both. A
// specific handler wins over the general dispatcher, and with neither the message is dropped
// silently.
void MessageHandler::Dispatch(int classID, Object* receiver, int messageIndex, MessageData& data)
{
    const ClassMessageHandlers& record = m_ClassHandlers[static_cast<size_t>(classID)];
    if (record.HasHandler(messageIndex))
        record.handlers[static_cast<size_t>(messageIndex)](receiver, messageIndex, data);
    else if (record.generalMessage != nullptr)
        record.generalMessage(receiver, messageIndex, data);
}

// Works from the class record instead of the bits, because a general dispatcher may answer
// differently for each receiver, while a bit holds one answer for the whole class.
bool MessageHandler::WillHandleMessage(int classID, Object* receiver, const MessageIdentifier& message)
{
    const int messageIndex = message.messageIndex;
    if (receiver == nullptr || static_cast<uint32_t>(classID) >= m_ClassHandlers.size() ||
        static_cast<uint32_t>(messageIndex) >= static_cast<uint32_t>(m_MessageCount) ||
        !IsOfClass(*receiver, classID))
        return false;
    const ClassMessageHandlers& record = m_ClassHandlers[static_cast<size_t>(classID)];
    if (record.HasHandler(messageIndex))
        return true;
    if (record.generalMessage == nullptr ||
        !m_MessageTable[static_cast<size_t>(messageIndex)].ReachesScripts())
        return false;
    // A dispatcher registered without a test takes every message it is given.
    if (record.willHandleMessage == nullptr)
        return true;
    // Nothing is being sent yet, so the test gets a default-constructed MessageData and has to
    // decide from the receiver and the index.
    MessageData none;
    return record.willHandleMessage(receiver, messageIndex, none);
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int messageIndex) const
{
    // Checked against the table's size, not m_MessageCount, which stays 0 until Initialize; so the
    // lookups by index already work once BuildMessageTable has run.
    if (static_cast<uint32_t>(messageIndex) >= m_MessageTable.size())
        return MessageIdentifier();
    return m_MessageTable[static_cast<size_t>(messageIndex)];
}

const char* MessageHandler::GetMessageName(int messageIndex) const
{
    if (static_cast<uint32_t>(messageIndex) >= m_MessageTable.size())
        return "";
    return m_MessageTable[static_cast<size_t>(messageIndex)].name;
}

int MessageHandler::GetMessageParameterType(int messageIndex) const
{
    if (static_cast<uint32_t>(messageIndex) >= m_MessageTable.size())
        return 0;
    return m_MessageTable[static_cast<size_t>(messageIndex)].parameterType;
}

int MessageHandler::MessageNameToIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    NameToIndex::const_iterator found = m_NameToIndex.find(name);
    return found != m_NameToIndex.end() ? found->second : -1;
}

MessageHandler& GetMessageHandler()
{
    // Lives for the whole process: messages may be sent from static destructors' callers until exit.
    static MessageHandler* s_Handler = HALVO_NEW(MessageHandler, kMemBaseObject)();
    return *s_Handler;
}

// Registering the same class and message again replaces the earlier handler and its type.
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback handler,
                             int parameterType)
{
    if (message.messageIndex < 0)
    {
        LogMessageString(std::string("The message: ") + message.name +
                             " has no message index; its handler can not be registered.",
                         0, kMessageHandlerFile, __LINE__, kLogModeError);
        return;
    }
    ClassMessageHandlers* record = RegistrationRecord(classID, "RegisterMessageCallback");
    if (record == nullptr)
        return;
    const size_t index = static_cast<size_t>(message.messageIndex);
    // The arrays reach only as far as the highest index registered for the class: index 7 makes 8
    // entries, and the unused ones stay null, which means no handler. Both arrays grow together,
    // so a handler's type can be read at the same index.
    if (record->handlers.size() <= index)
    {
        record->handlers.resize_initialized(index + 1, nullptr);
        record->parameterTypes.resize_initialized(index + 1, 0);
    }
    record->handlers[index] = handler;
    record->parameterTypes[index] = parameterType;
}

void RegisterAllMessagesHandler(int classID, MessageCallback dispatcher, CanHandleMessageCallback willHandle)
{
    ClassMessageHandlers* record = RegistrationRecord(classID, "RegisterAllMessagesHandler");
    if (record == nullptr)
        return;
    record->generalMessage = dispatcher;
    record->willHandleMessage = willHandle;
}

// Call once the classes and their callbacks are registered: this consumes the registration table,
// and a callback added later has no effect until another build.
void BuildMessageHandlers()
{
    dynamic_array<int> classIDs(kMemDynamicArray);
    if (Object::ClassIDToRecord(CLASS_Object) != nullptr)
        Object::FindAllDerivedClasses(CLASS_Object, &classIDs, false);
    // Highest class id plus one, and at least 1 so that the table is never empty.
    int classCount = 1;
    for (size_t i = 0; i < classIDs.size(); ++i)
    {
        if (classIDs[i] + 1 > classCount)
            classCount = classIDs[i] + 1;
    }

    ClassHandlersTable& table = GetRegistrationTable();
    // May shrink the table as well as grow it: a record registered under an id above the highest
    // known class is cut off here.
    table.resize(static_cast<size_t>(classCount));

    // Ascending class ids; within a class, ancestors from the direct base up, so the nearest one wins.
    for (size_t i = 0; i < classIDs.size(); ++i)
    {
        const int classID = classIDs[i];
        ClassMessageHandlers& record = table[static_cast<size_t>(classID)];
        // Stops at an id of 0 or below, so callbacks registered for class 0 are not inherited.
        for (int ancestor = Object::GetSuperClassID(classID); ancestor > 0 && ancestor < classCount;
             ancestor = Object::GetSuperClassID(ancestor))
        {
            const ClassMessageHandlers& inherited = table[static_cast<size_t>(ancestor)];
            for (size_t m = 0; m < inherited.handlers.size(); ++m)
            {
                // Keeps what the class registered itself or took from a nearer ancestor. If C
                // derives from B and B from A, and both A and B handle a message, C gets B's
                // handler and A's is skipped.
                if (inherited.handlers[m] == nullptr || record.HasHandler(static_cast<int>(m)))
                    continue;
                if (record.handlers.size() <= m)
                {
                    record.handlers.resize_initialized(m + 1, nullptr);
                    record.parameterTypes.resize_initialized(m + 1, 0);
                }
                record.handlers[m] = inherited.handlers[m];
                // The type travels with the handler, so Initialize checks it for the inheriting
                // class too, and a mismatch in a base is logged once for each class that inherited
                // it.
                record.parameterTypes[m] = inherited.parameterTypes[m];
            }
            // The dispatcher and its test are taken as a pair, even when the test is null;
            // otherwise one class's test could end up answering for another's dispatcher.
            if (record.generalMessage == nullptr)
            {
                record.generalMessage = inherited.generalMessage;
                record.willHandleMessage = inherited.willHandleMessage;
            }
        }
    }

    GetMessageHandler().Initialize(table);

    // Swapping hands the storage to the local, which frees it on return; clear() alone would keep
    // the capacity. The next build then starts from nothing.
    ClassHandlersTable empty{STLAllocator<ClassMessageHandlers>(kMemBaseObject)};
    table.swap(empty);
}
