#pragma once
// Inside the kit only: the Bullet world behind a Scene and the conversions.

#include <set>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "External/PhysicsKit/PhysicsKit.h"

namespace physkit
{
// Inline: the force and velocity paths run per call and should cost no more than Bullet's own.
inline btVector3 ToBt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline Vector3f FromBt(const btVector3& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}
btTransform ToBt(const Pose& pose);
Pose FromBt(const btTransform& t);
bool IsFinitePose(const Pose& pose);

// A dynamic actor's Bullet object moves its mass frame: the actor's own frame is that times the inverse
// mass pose, and the compound's children sit at the inverse mass pose times their local poses. Static
// actors have the identity mass pose.
struct SceneImpl;
struct BodyAccess
{
    static btTransform ActorFrame(const Actor& actor);
};
inline btTransform ActorFrame(const Actor& actor)
{
    return BodyAccess::ActorFrame(actor);
}
btTransform ChildTransform(const Actor& actor, const Pose& localPose);
// Before a step: the kinematic targets become the bodies' poses (Bullet derives their velocities).
void ApplyKinematicTargets(SceneImpl& scene);
// Mesh shapes (PhysicsKitMeshes.cpp).
bool IsLiveMesh(const Mesh& mesh);
void RetainMesh(Mesh& mesh);
void ReleaseMeshReference(Mesh& mesh);
btCollisionShape* MakeMeshBackend(Mesh& mesh);
bool MeshOverlapsSphere(const Mesh& mesh, const btTransform& pose, const Vector3f& centre, float radius);

// Collision objects carry their owner: user index 0 is an actor's body (user pointer the Actor), 1 a
// trigger shape's own object (user pointer the Shape).
enum
{
    kBodyObject = 0,
    kTriggerObject = 1,
};

struct SceneImpl;

struct OverlapFilter : public btOverlapFilterCallback
{
    explicit OverlapFilter(SceneImpl& owner) : scene(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    SceneImpl& scene;
};

struct SceneImpl
{
    SceneImpl(Sdk& sdk, Scene& scene);
    ~SceneImpl();

    void ApplyParameters();
    // Before each step: the angular-speed cap and the trigger objects that follow dynamic actors.
    static void PreTick(btDynamicsWorld* world, btScalar dt);
    void ApplyBodyParameters(btRigidBody& body) const;

    static Actor* ActorOf(const btCollisionObject* object);
    static bool IsTriggerObject(const btCollisionObject* object) { return object->getUserIndex() == kTriggerObject; }
    // The groups of the shapes an object stands for, as a bit set.
    static uint32_t ObjectGroups(const btCollisionObject* object);
    // The shape of a hit or contact on an object: the trigger's shape, or the compound's child.
    // part: Bullet's shape part, 0 or more when childIndex is a mesh triangle rather than a child.
    static Shape* ShapeAt(const btCollisionObject* object, int childIndex, int part = -1);
    bool GroupsCollide(uint32_t groups0, uint32_t groups1) const;

    void Refresh(btCollisionObject* object);
    void RefreshActor(Actor& actor);
    void SyncTriggers(Actor& actor);
    void UpdateBodyShape(Actor& actor);
    void Forget(Shape& shape);
    void Forget(Actor& actor);
    void ScanReports();
    void CheckJoints();
    // The length to cast a ray so it still leaves every object's bounds; 0 when it meets none.
    float ClipRay(const btVector3& origin, const btVector3& direction, float maxDistance) const;

    Sdk& sdk;
    Scene& owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    OverlapFilter filter;
    btEmptyShape emptyShape;

    uint32_t groupCollision[32];
    uint32_t pairFlags[32][32];
    std::vector<Material*> materials;
    std::vector<Actor*> actors;
    std::vector<Joint*> joints;
    TriggerReport* triggerReport = nullptr;
    ContactReport* contactReport = nullptr;
    JointReport* jointReport = nullptr;
    float maxTimestep = 1.0f / 60.0f;
    int maxIterations = 8;
    float lastStep = 0.0f;
    bool pendingResults = false;

    // Sorted: the touching actor pairs and trigger pairs of the last step.
    std::vector<std::pair<Actor*, Actor*>> lastContacts;
    std::vector<std::pair<Shape*, Shape*>> lastTriggers;

    // The report scan's buffers, kept between steps.
    struct ManifoldEntry
    {
        std::pair<Actor*, Actor*> key;
        int manifold;
    };
    struct PairRun
    {
        std::pair<Actor*, Actor*> key;
        int first;
        size_t begin, end;
    };
    std::vector<ManifoldEntry> manifoldScratch;
    std::vector<PairRun> pairScratch;
    std::vector<std::pair<Actor*, Actor*>> contactKeyScratch;
    std::vector<std::pair<Shape*, Shape*>> triggerScratch;
    std::vector<std::pair<Shape*, Shape*>> triggerKeyScratch;
    std::vector<uint8_t> triggerReportedScratch;
    std::vector<ContactPoint> pointScratch;
};
} // namespace physkit
