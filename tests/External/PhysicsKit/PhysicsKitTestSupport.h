/*
 * Gives each test a fresh kit with one scene, and releases the kit afterwards. Box and Sphere fill
 * descriptors that a test may still change before Make turns one into a single-shape actor. Step
 * then advances the scene, and tests read the results from the actors or from their report
 * objects.
 */
#pragma once
// A kit, a scene and shape descriptors for the kit's suites.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"

class PhysicsKitFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        sdk = physkit::CreateSdk();
        ASSERT_NE(sdk, nullptr);
        scene = sdk->createScene(1.0f / 60.0f, 8);
    }
    void TearDown() override { physkit::ReleaseSdk(sdk); }

    static physkit::ShapeDesc Box(const Vector3f& halfExtents, int group = 0)
    {
        physkit::ShapeDesc desc;
        desc.type = physkit::kShapeBox;
        desc.halfExtents = halfExtents;
        desc.group = group;
        return desc;
    }
    static physkit::ShapeDesc Sphere(float radius, int group = 0)
    {
        physkit::ShapeDesc desc;
        desc.type = physkit::kShapeSphere;
        desc.radius = radius;
        desc.group = group;
        return desc;
    }
    physkit::Actor* Make(const physkit::ShapeDesc& shape, const Vector3f& position, bool dynamic,
                         void* userData = nullptr)
    {
        physkit::ActorDesc desc;
        desc.dynamic = dynamic;
        desc.globalPose.position = position;
        // Points at the caller's descriptor, often a temporary, which lives until the call to Make
        // has ended.
        desc.shapes = &shape;
        desc.shapeCount = 1;
        desc.userData = userData;
        return scene->createActor(desc);
    }
    // Each round runs simulate, flushStream and fetchResults in that order; 50 default steps make
    // one second.
    void Step(int steps, float dt = 0.02f)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene->simulate(dt);
            scene->flushStream();
            scene->fetchResults();
        }
    }

    physkit::Sdk* sdk = nullptr;
    physkit::Scene* scene = nullptr;
};
