#pragma once
// The built-in filter components (class id 181 and its kinds) that sit beside an audio source or listener,
// each wrapping one kit DSP of a fixed kit type; the source and the listener put them into their chains
// and release them. The low-pass (class id 169) also has a distance curve through which a source sets its
// cutoff by the listener's distance. The player registers none of these classes, so its hooks find none;
// tests register them. Main thread only.

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/GameCode/Behaviour.h"

class BuiltInAudioFilter : public Behaviour
{
public:
    BuiltInAudioFilter(MemoryLabel label, int dspType);
    ~BuiltInAudioFilter() override;

    int GetClassID() const override;
    // Enabled: the DSP runs; disabled: it is bypassed.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Creates the DSP when missing and the type has one (kDSPTypeNone has none), bypassed unless enabled;
    // a refused creation leaves it missing.
    void CreateDSP();
    AudioKit::DSP* GetOrCreateDSP();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    int GetDSPType() const { return m_DSPType; }

    static int GetClassIDStatic() { return CLASS_BuiltInAudioFilter; }
    static const char* GetClassStringStatic() { return "BuiltInAudioFilter"; }

protected:
    int m_DSPType;
    AudioKit::DSP* m_DSP;
};

class AudioLowPassFilter : public BuiltInAudioFilter
{
public:
    explicit AudioLowPassFilter(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Sends the cutoff to the DSP; the source calls it right after setting the cutoff by distance.
    void Update() override;

    AnimationCurve<>& GetDistanceCurve() { return m_LowpassLevelCustomCurve; }
    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    // Kept in [10, 22000] Hz.
    void SetCutoffFrequency(float hz);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioLowPassFilter; }
    static const char* GetClassStringStatic() { return "AudioLowPassFilter"; }

private:
    float m_CutoffFrequency;
    AnimationCurve<> m_LowpassLevelCustomCurve;
};

template <class TransferFunction> inline void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

// The object when its class derives from BuiltInAudioFilter; null otherwise and for null.
BuiltInAudioFilter* CastToBuiltInAudioFilter(Object* object);
// The DSP a component adds to a source's or listener's chain: a built-in filter's, made when missing
// whatever create says; else a script filter's (through the audio script hooks), made only when create.
// Null for any other component and for null.
AudioKit::DSP* GetFilterDSPOfComponent(Object* component, bool create);

// Each registers its bases first when they are missing; BuiltInAudioFilter is abstract. The player's class
// list leaves both out.
void RegisterClass_BuiltInAudioFilter();
void RegisterClass_AudioLowPassFilter();
