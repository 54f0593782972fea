#pragma once
// The legacy particle components in a running world: the particle classes with game objects, transforms,
// box colliders over the physics kit, the time manager (frame deltas set per frame), the delayed-call
// manager, and a recording component that takes "OnParticleCollision".

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

class PhysicsManager;
class TimeManager;
class DelayedCallManager;

struct ParticleMessage
{
    std::string receiver;
    std::string argument;
};

class ParticleMessageRecorder : public Halvo::Component
{
public:
    explicit ParticleMessageRecorder(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return kClassID; }
    uint32_t GetSupportedMessagesMask() override { return 0; }

    static const int kClassID = 204;
    static std::vector<ParticleMessage>& Log();
    // Runs inside the handler, after the message is recorded.
    std::function<void()> onMessage;
};

class ParticleWorldTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object at the position with an ellipsoid emitter (and the components named).
    Halvo::GameObject& MakeEmitterObject(const char* name, const Vector3f& position, bool animator, bool collider);
    EllipsoidParticleEmitter& EmitterOf(Halvo::GameObject& gameObject);
    ParticleAnimator& AnimatorOf(Halvo::GameObject& gameObject);
    WorldParticleCollider& ColliderOf(Halvo::GameObject& gameObject);
    // A box collider of unit size whose top face is y = 0.
    Halvo::GameObject& MakeFloor(const char* name);
    ParticleMessageRecorder& AddRecorder(Halvo::GameObject& gameObject);
    // The next frame's delta; the emitters' frame when update is set.
    void Frame(float dt, bool update = true);

    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    double m_Clock = 1.0;
};
