#pragma once
// The master server interface: a global game manager (manager-table slot 16) driven by the network
// hooks: the per-frame update and the reset on quit. No connection exists yet, so both only report
// themselves. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"

class MasterServerInterface : public GlobalGameManager
{
public:
    explicit MasterServerInterface(MemoryLabel label);
    ~MasterServerInterface() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Each frame: host list updates, reconnects, receiving.
    void NetworkUpdate() override;
    // On quit: shuts the peer down and clears the host data.
    void ResetNetworkState() override;

    // No fields of its own yet.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_MasterServerInterface; }
    static const char* GetClassStringStatic() { return "MasterServerInterface"; }
};

template <class TransferFunction> inline void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 16, null when the slot is empty.
MasterServerInterface* GetMasterServerInterfacePtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_MasterServerInterface();
