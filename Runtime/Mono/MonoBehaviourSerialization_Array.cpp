#include "Runtime/Mono/MonoBehaviourSerializationImpl.h"

namespace ScriptSerialization
{
template <class T>
void TransferArrayField(MonoObject* instance, MonoClassField* field, const char* name, ScriptTransferContext& context,
                        T& transfer, MonoType* type, int typeCode)
{
    (void)instance;
    (void)field;
    (void)name;
    (void)context;
    (void)transfer;
    (void)type;
    (void)typeCode;
}

template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 BinaryWriteTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 BinaryReadTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 PPtrRemapTransfer&, MonoType*, int);
template void TransferArrayField(MonoObject*, MonoClassField*, const char*, ScriptTransferContext&,
                                 TypeTreeTransfer&, MonoType*, int);
} // namespace ScriptSerialization
