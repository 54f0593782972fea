/*
 * Feeds the manager the position, velocity and axes of the listener's game object and puts the
 * object's filter DSPs on the kit's master channel group. AddToManager notes the starting
 * position, registers the listener and applies the filters; after that either Update or
 * FixedUpdate, as m_UpdateMode decides, calls UpdateAttributes. ApplyFilters runs again when a
 * component is added, through the message callback set up in InitializeClass. Velocity comes from
 * the distance to m_LastPosition, so each update depends on the one before.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioBuiltInFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioListenerFile = "Runtime/Audio/AudioListener";

// Scales to length 1, so (0, 0, 2) becomes (0, 0, 1). A vector no longer than 1e-5 gives zero
// instead of a division by almost nothing.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

void OnListenerDidAddComponent(Object* receiver, int, MessageData&)
{
    // The cast holds because InitializeClass registers this callback for CLASS_AudioListener.
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

int AudioBehaviour::GetClassID() const
{
    return CLASS_AudioBehaviour;
}

AudioListener::AudioListener(MemoryLabel label)
    : AudioBehaviour(label), m_LastPosition(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_UpdateMode(0)
{
}

AudioListener::~AudioListener()
{
    // The manager must not keep a pointer to a destroyed listener. This can follow
    // RemoveFromManager, so RemoveListener may be handed a listener that was taken out before.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

int AudioListener::GetClassID() const
{
    return CLASS_AudioListener;
}

// Only the Behaviour fields are stored. Position, velocity and update mode are run-time state, and
// all four transfers must agree on this layout.
void AudioListener::TransferWrite(BinaryWriteTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferRead(BinaryReadTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioListener::UpdateAttributes()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    TimeManager* time = GetTimeManager();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Distance since the last call times the inverse time step: 0.5 units with an inverse of 50 (a
    // step of 0.02 s) gives 25 units per second. Without a time manager the velocity is zero.
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    manager->SetListenerAttributes(position, m_Velocity, up, forward);
    // Stored only after the velocity is computed, otherwise the difference above would be zero
    // each time.
    m_LastPosition = position;
}

void AudioListener::Update()
{
    // Mode 0 means not decided yet. The manager is asked until it gives another value, which is
    // then kept: 2 updates here, 1 in FixedUpdate. Updating in just one of the two keeps
    // m_LastPosition exactly one step old.
    if (m_UpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_UpdateMode = AudioManager::GetUpdateMode(*GetGameObjectPtr());
    if (m_UpdateMode == 2)
        UpdateAttributes();
}

void AudioListener::FixedUpdate()
{
    if (m_UpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_UpdateMode = AudioManager::GetUpdateMode(*GetGameObjectPtr());
    if (m_UpdateMode == 1)
        UpdateAttributes();
}

// Can be called repeatedly, since each DSP is taken off its connections before it is added again
// and so does not pile up on the master group. Components without a filter DSP are skipped, and a
// kit error is logged without stopping the loop.
void AudioListener::ApplyFilters()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (gameObject == nullptr || manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    AudioKit::ChannelGroup* master = nullptr;
    manager->GetFMODSystem()->getMasterChannelGroup(&master);
    // The result of the call above is not looked at; a master that is still null stands for
    // failure.
    if (master == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        AudioKit::DSP* dsp = GetFilterDSPOfComponent(gameObject->GetComponentAtIndex(i), true);
        if (dsp == nullptr)
            continue;
        AudioKit::Result result = dsp->remove();
        if (result != AudioKit::kOK)
            LogMessageString(std::string("Could not take the filter off its connections: ") +
                                 AudioKit::ResultText(result),
                             0, kAudioListenerFile, 0, kLogModeError, GetInstanceID());
        result = master->addDSP(dsp);
        if (result != AudioKit::kOK)
            LogMessageString(std::string("Could not add the filter to the mix: ") + AudioKit::ResultText(result), 0,
                             kAudioListenerFile, 0, kLogModeError, GetInstanceID());
    }
}

// Releases the DSPs of built-in filters only. A script filter's DSP belongs to its
// AudioCustomFilter, which releases it in Cleanup.
void AudioListener::ReleaseBuiltInFilterDSPs()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (BuiltInAudioFilter* builtIn = CastToBuiltInAudioFilter(gameObject->GetComponentAtIndex(i)))
            builtIn->ReleaseDSP();
}

void AudioListener::AddToManager()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // Starts the velocity from the present place. Otherwise the first update of a listener placed
    // at (100, 0, 0) would count the way from the origin as movement.
    if (transform != nullptr)
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

void AudioListener::InitializeClass()
{
    // A negative index means the message has no slot yet, so there is nothing to attach the
    // callback to.
    if (kDidAddComponent.messageIndex < 0)
        return;
    RegisterMessageCallback(CLASS_AudioListener, kDidAddComponent, &OnListenerDidAddComponent, 0);
}

void RegisterClass_AudioBehaviour()
{
    // The base class has to be on record before a class that names it as its parent.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    // The null in place of a factory means no object of this class can be produced from its class
    // ID; AudioListener below passes ProduceObject.
    Object::RegisterClass(CLASS_AudioBehaviour, CLASS_Behaviour, "AudioBehaviour",
                          static_cast<int>(sizeof(AudioBehaviour)), nullptr, true);
}

void RegisterClass_AudioListener()
{
    if (Object::ClassIDToRecord(CLASS_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(CLASS_AudioListener, CLASS_AudioBehaviour, "AudioListener",
                          static_cast<int>(sizeof(AudioListener)), &ProduceObject<AudioListener>, false);
}
