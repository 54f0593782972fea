/*
 * Ties a global game manager into the class registry, the serializers and the manager table. The
 * write, read and remap overrides share one Transfer template, so they visit the same data in the
 * same order, while the type tree goes through a root helper that also takes the class name. The
 * two network hooks only trace their own names.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

MasterServerInterface::MasterServerInterface(MemoryLabel label) : GlobalGameManager(label) {}

MasterServerInterface::~MasterServerInterface() = default;

int MasterServerInterface::GetClassID() const
{
    return CLASS_MasterServerInterface;
}

void MasterServerInterface::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void MasterServerInterface::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void MasterServerInterface::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void MasterServerInterface::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void MasterServerInterface::NetworkUpdate()
{
    TraceServiceCall("MasterServerInterface::NetworkUpdate");
}

void MasterServerInterface::ResetNetworkState()
{
    TraceServiceCall("MasterServerInterface::ResetNetworkState");
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The cast is unchecked and relies on this slot holding nothing but a MasterServerInterface.
    return static_cast<MasterServerInterface*>(GetManagerFromTable(ManagerTable::kMasterServerInterface));
}

void RegisterClass_MasterServerInterface()
{
    // The parent must be known before a class is registered under it; the test keeps it from being
    // registered twice.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_MasterServerInterface, CLASS_GlobalGameManager, "MasterServerInterface",
                          static_cast<int>(sizeof(MasterServerInterface)),
                          &ProduceObject<MasterServerInterface>, false);
}
