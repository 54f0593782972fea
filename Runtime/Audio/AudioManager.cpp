#include "Runtime/Audio/AudioManager.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

AudioManager::AudioManager(MemoryLabel label) : GlobalGameManager(label), m_IsPaused(false) {}

AudioManager::~AudioManager() = default;

int AudioManager::GetClassID() const
{
    return CLASS_AudioManager;
}

void AudioManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioManager::FixedUpdate()
{
    TraceServiceCall("AudioManager::FixedUpdate");
}

void AudioManager::Update()
{
    TraceServiceCall("AudioManager::Update");
}

void AudioManager::SetPause(bool pause)
{
    TraceServiceCall("AudioManager::SetPause");
    m_IsPaused = pause;
}

AudioManager* GetAudioManagerPtr()
{
    return GetAudioManager<AudioManager>();
}

void RegisterClass_AudioManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_AudioManager, CLASS_GlobalGameManager, "AudioManager",
                          static_cast<int>(sizeof(AudioManager)), &ProduceObject<AudioManager>, false);
}
