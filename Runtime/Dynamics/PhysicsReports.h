#pragma once
// The records the kit's reports leave for the manager during a step's fetch, and the report objects that
// make them. No script code runs inside the kit: the manager dispatches the lists after the poses are
// written back (PhysicsManager::DispatchReports). Main thread only.

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "core-math/Vector3.h"

class Collider;
class PhysicsManager;
namespace Halvo
{
class Component;
}

struct TriggerRecord
{
    int status; // 1 enter, 2 leave, 4 stay
    Collider* trigger;
    Collider* other;
};

struct ContactPointRecord
{
    Collider* collider[2]; // the pair's first and second shape's colliders; null for a deleted shape
    Vector3f point;
    Vector3f normal; // of its patch
};

// The contact record a collision message carries (data kind 100004). `side` says which actor the record
// is being delivered to; the script host reads the other side from it.
struct Collision
{
    int events = 0; // 2 start, 4 end, 8 touch
    uint8_t side = 0;
    Halvo::Component* rigidbody[2] = {nullptr, nullptr};
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f normalForce = Vector3f(0, 0, 0);
    Vector3f frictionForce = Vector3f(0, 0, 0);
    Vector3f relativeVelocity = Vector3f(0, 0, 0); // actor 0's minus actor 1's
    std::vector<ContactPointRecord> points;

    // Seen from the side being delivered to: the other body and collider, the velocity relative to it.
    Halvo::Component* GetOtherRigidbody() const { return rigidbody[1 - side]; }
    Collider* GetOtherCollider() const { return collider[1 - side]; }
    Vector3f GetRelativeVelocity() const { return side == 1 ? relativeVelocity : relativeVelocity * -1.0f; }
    Collider* GetPointCollider(const ContactPointRecord& point) const { return point.collider[side]; }
    Collider* GetPointOtherCollider(const ContactPointRecord& point) const { return point.collider[1 - side]; }
    Vector3f GetPointNormal(const ContactPointRecord& point) const
    {
        return side == 0 ? point.normal : point.normal * -1.0f;
    }
};

struct BrokenJointRecord
{
    float impulse;
    InstanceID joint; // 0 when the kit joint had no component
};

// Installs the three report objects on the manager's lists; defined with them.
class PhysicsReportObjects;
