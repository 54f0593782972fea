#pragma once
// Bullet used bare on a kit scene's own world, for the benchmarks' same-run baselines: what the kit's
// queries and steps cost without the kit's filtering, mapping and reports.

#include "External/PhysicsKit/PhysicsKit.h"

namespace physkit
{
// Bullet's rayTest with a plain closest-hit callback; true on a hit.
bool BaselineRayTestClosest(const Scene& scene, const Vector3f& from, const Vector3f& to);
// Bullet's rayTestSingle against one shape's collision shape at its world pose; true on a hit.
bool BaselineRayTestSingle(const Shape& shape, const Vector3f& from, const Vector3f& to);
// applyCentralForce on a dynamic actor's btRigidBody and nothing else.
void BaselineApplyCentralForce(Actor& actor, const Vector3f& force);
// One convexSweepTest of the controller's swept capsule from its position by motion, skipping only its own
// actor; true on a hit.
bool BaselineControllerSweep(const Controller& controller, const Vector3f& motion);
// stepSimulation(dt, 0) and nothing else.
void BaselineStepSimulation(Scene& scene, float dt);
} // namespace physkit
