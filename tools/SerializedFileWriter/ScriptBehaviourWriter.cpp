/*
 * Writes a behaviour's own fields and a separate script instance's fields into one memory buffer,
 * and hands the bytes over only if the whole transfer succeeded.
 */
#include "tools/SerializedFileWriter/ScriptBehaviourWriter.h"

#include <string>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool Refuse(const std::string& reason)
{
    ErrorString("Cannot write script behaviour: " + reason);
    return false;
}
} // namespace

bool WriteScriptBehaviourData(MonoBehaviour& behaviour, MonoObject* instance, MonoClass* klass,
                              std::vector<uint8_t>& data)
{
    // With an instance bound, TransferWrite would write the script fields itself and the pass
    // below would add them again.
    if (behaviour.GetInstance() != nullptr)
        return Refuse("the behaviour has an instance of its own, whose fields it writes itself");
    if (instance == nullptr || klass == nullptr)
        return Refuse("no script instance to take the fields from");
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer(kSerializedFileData);
    transfer.GetCache().Begin(writer);
    behaviour.TransferWrite(transfer);
    TransferScriptInstance(transfer, instance, klass);
    // Taken before Complete, then compared with the buffer's size, so a stream that came out
    // shorter or longer than what was written is refused and data stays unchanged.
    const size_t length = transfer.GetCache().GetPosition();
    if (!transfer.GetCache().Complete() || length != bytes.size())
        return Refuse("the behaviour's data could not be written");
    data.assign(bytes.begin(), bytes.end());
    return true;
}
