#pragma once
// The physics world with its classes, the kit started, the manager in its slot and a recording
// component that takes the trigger, collision and joint-break messages.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/PhysicsManager.h"

class Collider;
class TimeManager;

// What one recorder saw: message name, the argument collider (triggers) or the collision's other collider.
struct PhysicsMessage
{
    std::string receiver;
    std::string message;
    Collider* collider;
    Vector3f normal;
};

class PhysicsMessageRecorder : public Halvo::Component
{
public:
    explicit PhysicsMessageRecorder(MemoryLabel label);
    int GetClassID() const override;
    uint32_t GetSupportedMessagesMask() override { return m_Mask; }

    static const int kClassID = 204;
    static std::vector<PhysicsMessage>& Log();
    // Destroys its game object from "OnCollisionEnter".
    bool m_DestroyOnEnter = false;
    uint32_t m_Mask = 0;
};

class PhysicsWorldTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Halvo::GameObject& Make(const char* name, const char* collider, const Vector3f& position);
    PhysicsMessageRecorder& AddRecorder(Halvo::GameObject& gameObject, uint32_t mask);
    void Step(int steps);

    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
};
