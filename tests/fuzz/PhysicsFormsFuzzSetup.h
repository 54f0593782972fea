#pragma once
// The physics stored forms the fuzzer and its seeds share: the first byte picks the class, the rest is
// the object's data as the engine writes it.

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"

const int kPhysicsFuzzClasses[] = {CLASS_PhysicsManager, CLASS_PhysicMaterial, CLASS_BoxCollider,
                                   CLASS_SphereCollider, CLASS_CapsuleCollider};
const int kPhysicsFuzzClassCount = 5;
