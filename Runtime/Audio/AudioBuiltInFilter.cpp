/*
 * Wraps a kit DSP in a component that can be switched on and off and placed in an audio chain.
 * CreateDSP makes the DSP on demand; from then on enabling and disabling the component only flips
 * its bypass flag, and after ReleaseDSP a later request can make a new one. The low-pass adds a
 * stored cutoff, which is sent to the DSP in Update. GetFilterDSPOfComponent is the common way to
 * a component's DSP and covers script filters as well.
 */
#include "Runtime/Audio/AudioBuiltInFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

BuiltInAudioFilter::BuiltInAudioFilter(MemoryLabel label, int dspType)
    : Behaviour(label), m_DSPType(dspType), m_DSP(nullptr)
{
}

BuiltInAudioFilter::~BuiltInAudioFilter()
{
    ReleaseDSP();
}

int BuiltInAudioFilter::GetClassID() const
{
    return CLASS_BuiltInAudioFilter;
}

void BuiltInAudioFilter::AddToManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void BuiltInAudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

// A second call keeps the DSP that is there. m_DSP is set only after the kit reports success, so
// callers need to test only for null.
void BuiltInAudioFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP != nullptr || m_DSPType == AudioKit::kDSPTypeNone || manager == nullptr ||
        manager->GetFMODSystem() == nullptr)
        return;
    AudioKit::DSP* dsp = nullptr;
    if (manager->GetFMODSystem()->createDSPByType(static_cast<AudioKit::DSPType>(m_DSPType), &dsp) != AudioKit::kOK)
        return;
    m_DSP = dsp;
    // AddToManager does nothing while there is no DSP, so the enabled state has to be applied
    // here.
    m_DSP->setBypass(!GetEnabled());
}

AudioKit::DSP* BuiltInAudioFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

void BuiltInAudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    m_DSP->release();
    m_DSP = nullptr;
}

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label)
    : BuiltInAudioFilter(label, AudioKit::kDSPTypeLowPass), m_CutoffFrequency(5000.0f)
{
}

int AudioLowPassFilter::GetClassID() const
{
    return CLASS_AudioLowPassFilter;
}

void AudioLowPassFilter::Reset()
{
    BuiltInAudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
}

void AudioLowPassFilter::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioLowPassFilter::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
    // Transfer puts the stored number straight into the field; the setter then brings it into
    // range.
    SetCutoffFrequency(m_CutoffFrequency);
}

void AudioLowPassFilter::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioLowPassFilter::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    Transfer(transfer);
    transfer.EndTransfer();
}

// NaN fails both comparisons and so falls to the last value; 5 becomes 10, 30000 becomes 22000 and
// 440 stays.
void AudioLowPassFilter::SetCutoffFrequency(float hz)
{
    // Stored data is outside input: NaN becomes the top of the range.
    m_CutoffFrequency = hz >= 10.0f ? std::min(hz, 22000.0f) : hz < 10.0f ? 10.0f : 22000.0f;
}

void AudioLowPassFilter::Update()
{
    if (m_DSP != nullptr)
        m_DSP->setParameter(AudioKit::kDSPLowPassCutoff, m_CutoffFrequency);
}

BuiltInAudioFilter* CastToBuiltInAudioFilter(Object* object)
{
    if (object == nullptr || !Object::IsDerivedFrom(object->GetClassID(), CLASS_BuiltInAudioFilter))
        return nullptr;
    return static_cast<BuiltInAudioFilter*>(object);
}

AudioKit::DSP* GetFilterDSPOfComponent(Object* component, bool create)
{
    // A built-in filter whose DSP could not be made does not end the search: control goes on to
    // the script hook.
    if (BuiltInAudioFilter* builtIn = CastToBuiltInAudioFilter(component))
        if (AudioKit::DSP* dsp = builtIn->GetOrCreateDSP())
            return dsp;
    Halvo::Component* asComponent = dynamic_cast<Halvo::Component*>(component);
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    if (asComponent == nullptr || hooks.getFilter == nullptr)
        return nullptr;
    // create is handed to the hook and also picks between making the script filter's DSP and
    // taking the one it has.
    AudioCustomFilter* filter = hooks.getFilter(*asComponent, create);
    return filter == nullptr ? nullptr : create ? filter->GetOrCreateDSP() : filter->GetDSP();
}

void RegisterClass_BuiltInAudioFilter()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_BuiltInAudioFilter, CLASS_Behaviour, "BuiltInAudioFilter",
                          static_cast<int>(sizeof(BuiltInAudioFilter)), nullptr, true);
}

void RegisterClass_AudioLowPassFilter()
{
    if (Object::ClassIDToRecord(CLASS_BuiltInAudioFilter) == nullptr)
        RegisterClass_BuiltInAudioFilter();
    Object::RegisterClass(CLASS_AudioLowPassFilter, CLASS_BuiltInAudioFilter, "AudioLowPassFilter",
                          static_cast<int>(sizeof(AudioLowPassFilter)), &ProduceObject<AudioLowPassFilter>, false);
}
