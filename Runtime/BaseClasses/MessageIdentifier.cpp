/*
 * Named identifiers put their address in one shared list when constructed and take it out when
 * destroyed, so the list refers to live objects. CollectMessageIdentifiers later walks that list
 * and builds a name-sorted set of copies, one per name, from either the ordinary messages or the
 * notifications. Construction, destruction, collection and shutdown all share the one list
 * pointer, without locking.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <string>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kMessageIdentifierFile = "Runtime/BaseClasses/MessageIdentifier";

// Constant-initialised, so identifiers constructed during static initialisation find it in any order.
RegisteredMessageIdentifiers* s_RegisteredMessageIdentifiers = nullptr;

// Null equals only null, so a missing script type name differs from an empty one; the test also
// keeps null away from strcmp.
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name_, int options_, int parameterType_,
                                     const char* scriptParameterTypeName_)
    : name(name_ != nullptr ? name_ : ""), scriptParameterTypeName(scriptParameterTypeName_),
      messageIndex(-1), parameterType(parameterType_), options(options_)
{
    // The address is stored, not a copy, because numbering must write the index into the object
    // itself.
    GetRegisteredMessageIdentifiers().push_back(this);
}

MessageIdentifier::MessageIdentifier()
    : name(""), scriptParameterTypeName(nullptr), messageIndex(-1), parameterType(0), options(OptionScripts)
{
}

MessageIdentifier::~MessageIdentifier()
{
    RegisteredMessageIdentifiers* list = s_RegisteredMessageIdentifiers;
    // Reads the pointer directly rather than through the getter, which would allocate a new list
    // for identifiers destroyed after shutdown cleared it.
    if (list == nullptr)
        return;
    // Copies run this destructor too; their address is not in the list, so the loop ends without a
    // change.
    for (size_t i = 0; i < list->size(); ++i)
    {
        if ((*list)[i] == this)
        {
            // Keeps construction order for the others.
            for (size_t j = i + 1; j < list->size(); ++j)
                (*list)[j - 1] = (*list)[j];
            list->pop_back();
            return;
        }
    }
}

RegisteredMessageIdentifiers& GetRegisteredMessageIdentifiers()
{
    if (s_RegisteredMessageIdentifiers == nullptr)
        s_RegisteredMessageIdentifiers =
            HALVO_NEW(RegisteredMessageIdentifiers, kMemPermanent)(kMemPermanent);
    return *s_RegisteredMessageIdentifiers;
}

void ClearRegisteredMessageIdentifiers()
{
    HALVO_DELETE(s_RegisteredMessageIdentifiers, kMemPermanent);
    // Null makes later destructors return early and a later constructor create a fresh list.
    s_RegisteredMessageIdentifiers = nullptr;
}

void CollectMessageIdentifiers(SortedMessageIdentifiers& output, bool notifications)
{
    const RegisteredMessageIdentifiers& list = GetRegisteredMessageIdentifiers();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const MessageIdentifier& identifier = *list[i];
        if (identifier.IsNotification() != notifications)
            continue;
        // The map compares text, so equal names held at different addresses meet in one entry.
        SortedMessageIdentifiers::iterator found = output.find(identifier.name);
        if (found == output.end())
        {
            output.insert(std::make_pair(identifier.name, identifier));
            continue;
        }
        // The first definition stays; a differing one is reported.
        const MessageIdentifier& first = found->second;
        if (first.parameterType != identifier.parameterType ||
            !SameText(first.scriptParameterTypeName, identifier.scriptParameterTypeName))
        {
            LogMessageString(
                std::string("There are conflicting definitions of the message: ") + identifier.name +
                    ". The parameter of one message has to be the same across all definitions of "
                    "that message.",
                0, kMessageIdentifierFile, __LINE__, kLogModeError);
        }
        // Checked separately from the parameter, so one duplicate can log twice. Options 1 and 5
        // conflict here; 1 and 3 never meet, because the notification filter splits them.
        if (first.options != identifier.options)
        {
            LogMessageString(std::string("There are conflicting options of the message: ") + identifier.name,
                             0, kMessageIdentifierFile, __LINE__, kLogModeError);
        }
    }
}
