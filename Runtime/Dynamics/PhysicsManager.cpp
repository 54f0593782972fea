#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/Rand.h"

namespace
{
Rand gColliderRandom(1);
ClosestHitAnswer gClosestHitAnswer = nullptr;
} // namespace

PhysicsManager::PhysicsManager(MemoryLabel label)
    : GlobalGameManager(label), m_SmoothedFrameDelta(0.0f), m_HasSmoothedFrameDelta(false)
{
}

PhysicsManager::~PhysicsManager() = default;

int PhysicsManager::GetClassID() const
{
    return CLASS_PhysicsManager;
}

void PhysicsManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicsManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void PhysicsManager::WriteBodyPosesToTransforms()
{
    TraceServiceCall("PhysicsManager::WriteBodyPosesToTransforms");
}

void PhysicsManager::PreRenderUpdate()
{
    TraceServiceCall("PhysicsManager::PreRenderUpdate");
    const TimeManager* time = GetTimeManager<TimeManager>();
    if (time != nullptr)
        SmoothFrameDelta(time->GetDeltaTime());
}

void PhysicsManager::SmoothFrameDelta(float frameDelta)
{
    if (!m_HasSmoothedFrameDelta)
    {
        m_SmoothedFrameDelta = frameDelta;
        m_HasSmoothedFrameDelta = true;
    }
    else
    {
        m_SmoothedFrameDelta = m_SmoothedFrameDelta * 0.99f + frameDelta * 0.01f;
    }
}

bool PhysicsManager::RaycastAny(const Ray&, float, int)
{
    TraceServiceCall("PhysicsManager::RaycastAny");
    return false;
}

bool PhysicsManager::RaycastClosest(const Ray& ray, float maxDistance, int layerMask, RaycastHitRecord& hit)
{
    if (gClosestHitAnswer != nullptr)
        return gClosestHitAnswer(ray, maxDistance, layerMask, hit);
    return false;
}

Halvo::Component* PhysicsManager::GetAttachedBody(const Collider&) const
{
    return nullptr;
}

void PhysicsManager::SetClosestHitAnswerForTests(ClosestHitAnswer answer)
{
    gClosestHitAnswer = answer;
}

void PhysicsManager::SimulateFixedStep()
{
    TraceServiceCall("PhysicsManager::SimulateFixedStep");
}

void PhysicsManager::InterpolateBodies()
{
    TraceServiceCall("PhysicsManager::InterpolateBodies");
}

void PhysicsManager::RecreateScene()
{
    TraceServiceCall("PhysicsManager::RecreateScene");
}

void PhysicsManager::RefreshScene()
{
    TraceServiceCall("PhysicsManager::RefreshScene");
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return GetPhysicsManager<PhysicsManager>();
}

void ResetColliderRandomGenerator()
{
    TraceServiceCall("ResetColliderRandomGenerator");
    gColliderRandom.SetSeed(1);
}

Rand& GetColliderRandomGenerator()
{
    return gColliderRandom;
}

void RegisterClass_PhysicsManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_PhysicsManager, CLASS_GlobalGameManager, "PhysicsManager",
                          static_cast<int>(sizeof(PhysicsManager)), &ProduceObject<PhysicsManager>, false);
    // Old settings carry the misspelt name of the bounce threshold.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
}
