#pragma once
// The component that gives the kit its ear (class id 81): each enabled listener registers with the audio
// manager, sends its game object's position, velocity and orientation as the kit's listener 0, and puts
// the DSPs of the script filters on its game object on the kit's master group, so they process the whole
// mix. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "core-math/Vector3.h"

class AudioBehaviour : public Behaviour
{
public:
    explicit AudioBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override;

    static int GetClassIDStatic() { return CLASS_AudioBehaviour; }
    static const char* GetClassStringStatic() { return "AudioBehaviour"; }
};

class AudioListener : public AudioBehaviour
{
public:
    explicit AudioListener(MemoryLabel label);
    ~AudioListener() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // The 3D update in the frame (update mode 2) or in the fixed step (1).
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void ApplyFilters();
    // Releases the DSPs of the built-in filters on the game object (script filters stay).
    void ReleaseBuiltInFilterDSPs();
    void UpdateAttributes();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    static int GetClassIDStatic() { return CLASS_AudioListener; }
    static const char* GetClassStringStatic() { return "AudioListener"; }
    // "OnDidAddComponent" applies the filters again.
    static void InitializeClass();

private:
    Vector3f m_LastPosition;
    Vector3f m_Velocity;
    int m_UpdateMode;
};

// Each registers its bases first when they are missing; AudioBehaviour is abstract.
void RegisterClass_AudioBehaviour();
void RegisterClass_AudioListener();
