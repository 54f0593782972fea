#pragma once
// The physics kit: rigid-body simulation, contact and trigger reports and scene queries over Bullet
// (btDiscreteDynamicsWorld, Dbvt broadphase, sequential-impulse solver). No Bullet type appears here; the
// engine reaches the simulation only through these classes.
//
// How the kit's notions map onto Bullet:
// - Sdk: the owner of scenes, CCD skeletons and the numbered parameters. Parameters live in a map:
//   1 contact skin (the solver's linear slop and the touching distance of the report scan), 2 and 3 the
//   linear and angular sleep thresholds (stored squared, handed to the bodies as their roots), 4 the
//   restitution velocity threshold (stored negated, applied as its negation), 7 the cap on angular speed
//   (applied in a pre-tick callback); every other number (8, 73, 98) is stored only.
// - Scene: one dynamics world. simulate(dt) steps exactly dt (stepSimulation(dt, 0)); fetchResults scans
//   the manifolds and calls the reports. A scene nobody simulates never moves.
// - Actor: a static collision object or a btRigidBody, either holding a compound of its solid shapes.
//   Trigger shapes get a collision object of their own without contact response that follows the actor.
//   User data: whatever the engine hangs on it (the rigid body, or null for a static collider's actor).
// - Shape: a child of its actor's compound (or a trigger object). Its group (0-31, the engine's layer), its
//   trigger and raycasting-disabled flags and its material are per shape: the overlap filter lets a pair
//   of objects meet when any of their groups collide, and the compound child-pair callbacks, the ray
//   callbacks and the report scan then apply the per-shape rule. User data: the engine's collider.
// - Groups: setGroupCollisionFlag(i, j) is the symmetric table the layer matrix fills.
// - Materials: by index in the scene (0 the default); one friction in Bullet (the dynamic value; the static
//   one is kept for saving), restitution, combine modes 0 average, 1 minimum, 2 multiply, 3 maximum,
//   applied per contact point in the contact-added callback from the child shapes' materials; of two
//   differing modes the larger wins. Flag 16 disables friction.
// - Reports: after each step the touching pairs are diffed against the last step's. Contacts per actor
//   pair: 2 start (with 8 when touch is reported too), 8 touch, 4 end, masked by the pair flags of the
//   actors' report groups. Forces are the summed impulses over dt; each point carries its manifold's
//   normal (pointing from the second actor to the first). Triggers per shape pair: 1 enter, 4 stay,
//   2 leave, gated by the trigger shape's flags. Joints break when their impulse passes the threshold;
//   the notify report decides whether the joint is released.
// - Queries: closest and any hit by group mask; a box overlap of shape bounds (static only or all, at most
//   the caller's count); the per-shape ray test; an exact sphere overlap test; shape world bounds.
//
// Threading: one thread drives a scene. Read-only queries (ray tests, overlaps, bounds) may run on other
// threads while no step or change runs, except Shape::raycast, which callers serialise.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

namespace physkit
{
class Scene;
class Actor;
class Shape;
class Joint;
class Mesh;
struct SceneImpl;

struct Pose
{
    Vector3f position;
    Quaternionf rotation;
};

enum ShapeType
{
    kShapeBox = 0,
    kShapeSphere = 1,
    kShapeCapsule = 2,
    kShapeTriangleMesh = 3, // a cooked triangle mesh: static or kinematic actors only
    kShapeConvexMesh = 4,   // a cooked convex hull
};

enum ShapeFlag
{
    kShapeTriggerEnter = 1,
    kShapeTriggerLeave = 2,
    kShapeTriggerStay = 4,
    kShapeTrigger = 7,
    kShapeDisableRaycasting = 8,
    kShapeDynamicDynamicCCD = 0x2000,
};

enum ShapesType
{
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

enum ContactEvent
{
    kContactStartTouch = 2,
    kContactEndTouch = 4,
    kContactTouch = 8,
};

enum TriggerStatus
{
    kTriggerEnter = 1,
    kTriggerLeave = 2,
    kTriggerStay = 4,
};

enum MaterialFlag
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 16,
};

// A vertex and triangle list that stands for a shape in continuous collision detection. Kept for the
// body that carries the shape; Bullet sweeps a sphere of the skeleton's inner radius.
struct CCDSkeleton
{
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
};

struct ShapeDesc
{
    ShapeType type = kShapeBox;
    Vector3f halfExtents = Vector3f(1.0f, 1.0f, 1.0f); // box
    float radius = 1.0f;                               // sphere, capsule
    float height = 1.0f;                               // capsule: the straight part along local Y
    Pose localPose = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    uint32_t flags = 0;
    int group = 0;
    int materialIndex = 0;
    void* userData = nullptr;
    CCDSkeleton* ccdSkeleton = nullptr; // not owned
    Mesh* mesh = nullptr;               // mesh shapes: a live mesh of the matching kind; not owned
    uint32_t meshFlags = 0;             // mesh shapes: kMeshSmoothSphereCollisions

    // False for non-finite or negative sizes, zero radii or heights, groups outside 0-31, a non-finite
    // pose, or a mesh shape without a live mesh of its kind.
    bool IsValid() const;
};

// ---- Bodies (PhysicsKitBodies.cpp) ----
// A dynamic actor is a btRigidBody over the compound of its solid shapes. Its own frame (the actor pose the
// engine sees) and its mass frame (centre of mass and principal axes, body-local) differ: Bullet moves the
// mass frame, the compound's children sit relative to it, and the actor pose is derived from it.
// - Body flags: 1 no gravity (BT_DISABLE_WORLD_GRAVITY and zero body gravity); 2, 4, 8 frozen position
//   and 16, 32, 64 frozen rotation on x, y, z (the linear and angular factors, world axes); 128 kinematic
//   (a kinematic object with zero inverse mass, never asleep, moved by the move calls: the target is
//   applied just before the next step, so Bullet derives the velocity that pushes what it meets);
//   0x100 and 0x800 are the kit's defaults, kept and handed back only.
// - Sleep: a body falls asleep once it stayed below both sleep speeds for its wake counter (0.39999998 s
//   after a wake-up; Bullet's deactivation time); a negative sleep speed takes the SDK's default.
// - Mass: updateMassFromShapes spreads the total mass over the solid shapes by volume (density 0), or
//   gives each shape density x volume; the centre of mass and the principal inertia follow the shapes.
//   Trigger shapes weigh nothing. Per-body solver iterations are stored and handed back only: Bullet's
//   solver iterates the whole world alike.
// - Forces: world, body-local and at a world point; modes 0 force, 1 impulse, 2 velocity change,
//   3 acceleration; any other mode is a force. Kinematic bodies take none.
// - Continuous collision: a CCD skeleton on a shape gives the body a swept sphere of the skeleton's
//   inner reach and the same motion threshold.
// - saveBodyToDesc fills a description with the whole body state, so an actor re-made from it (in the
//   same or another scene) carries on where the old one stood.
enum BodyFlag
{
    kBodyDisableGravity = 1,
    kBodyFrozenPosX = 2,
    kBodyFrozenPosY = 4,
    kBodyFrozenPosZ = 8,
    kBodyFrozenRotX = 16,
    kBodyFrozenRotY = 32,
    kBodyFrozenRotZ = 64,
    kBodyFrozen = 126,
    kBodyKinematic = 128,
    kBodyDefaultFlags = 0x900,
};

enum ForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

// The wake counter of a body that was just woken, in seconds.
const float kDefaultWakeCounter = 0.39999998f;

struct BodyDesc
{
    Pose massLocalPose = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    Vector3f massSpaceInertia = Vector3f(0, 0, 0); // 0 on every axis: from the mass, as a unit cube
    float mass = 0.0f;                              // 0 or less: 1
    Vector3f linearVelocity = Vector3f(0, 0, 0);
    Vector3f angularVelocity = Vector3f(0, 0, 0);
    float wakeUpCounter = kDefaultWakeCounter;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f;
    float CCDMotionThreshold = 0.0f;
    uint32_t flags = kBodyDefaultFlags;
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    float sleepEnergyThreshold = -1.0f;
    float sleepDamping = 0.0f;
    float contactReportThreshold = 3.4028235e38f;
    int solverIterationCount = 4;
};

struct ActorDesc
{
    bool dynamic = false;
    Pose globalPose = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    float mass = 1.0f; // dynamic only
    const ShapeDesc* shapes = nullptr;
    int shapeCount = 0;
    void* userData = nullptr;
    int group = 0; // the report group, 0-2
    // A dynamic actor made from this body description (dynamic and mass are then ignored); not owned.
    const BodyDesc* body = nullptr;
    // Applied to the shapes when the body gives no mass.
    float density = 0.0f;
};

struct MaterialDesc
{
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f dirOfAnisotropy = Vector3f(1, 0, 0);
    uint32_t flags = 0;
    int frictionCombineMode = 0;
    int restitutionCombineMode = 0;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Vector3f point = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    float distance = 0.0f;
    int faceID = 0;
    float u = 0.0f;
    float v = 0.0f;
};

struct ContactPoint
{
    Shape* shape0; // of the pair's first actor
    Shape* shape1;
    Vector3f point;
    Vector3f normal;
};

struct ContactPair
{
    Actor* actors[2];
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    const ContactPoint* points;
    int pointCount;
};

class TriggerReport
{
public:
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, int status) = 0;
    virtual ~TriggerReport() {}
};

class ContactReport
{
public:
    virtual void onContactNotify(const ContactPair& pair, uint32_t events) = 0;
    virtual ~ContactReport() {}
};

class JointReport
{
public:
    // True lets the kit release the joint at once.
    virtual bool onJointBreak(float breakingImpulse, Joint& joint) = 0;
    virtual ~JointReport() {}
};

class Material
{
public:
    int getIndex() const { return m_Index; }
    void loadFromDesc(const MaterialDesc& desc) { m_Desc = desc; }
    void saveToDesc(MaterialDesc& desc) const { desc = m_Desc; }
    const MaterialDesc& getDesc() const { return m_Desc; }
    void setDirOfAnisotropy(const Vector3f& d) { m_Desc.dirOfAnisotropy = d; }
    void setFlag(uint32_t flag, bool on) { m_Desc.flags = on ? (m_Desc.flags | flag) : (m_Desc.flags & ~flag); }
    uint32_t getFlags() const { return m_Desc.flags; }

private:
    friend class Scene;
    explicit Material(int index) : m_Index(index) {}
    int m_Index;
    MaterialDesc m_Desc;
};

class Shape
{
public:
    Actor& getActor() const { return *m_Actor; }
    ShapeType getType() const { return m_Type; }
    void* userData = nullptr;

    int getGroup() const { return m_Group; }
    void setGroup(int group);
    bool getFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    uint32_t getFlags() const { return m_Flags; }
    void setFlag(uint32_t flag, bool on);
    int getMaterial() const { return m_Material; }
    void setMaterial(int index) { m_Material = index; }

    Pose getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const Pose& pose);
    Pose getGlobalPose() const;
    // For a static actor's only shape: moves the actor so that the shape lands there.
    void setGlobalPose(const Pose& pose);

    Vector3f getDimensions() const { return m_HalfExtents; }
    void setDimensions(const Vector3f& halfExtents);
    float getRadius() const { return m_Radius; }
    void setRadius(float radius);
    float getHeight() const { return m_Height; }
    void setHeight(float height);

    void getWorldBounds(Vector3f& min, Vector3f& max) const;
    // This shape alone; direction need not be unit (the distance is along it, as given). Not thread-safe.
    bool raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit) const;
    bool checkOverlapSphere(const Vector3f& centre, float radius) const;

    CCDSkeleton* getCCDSkeleton() const { return m_CCDSkeleton; }
    void setCCDSkeleton(CCDSkeleton* skeleton) { m_CCDSkeleton = skeleton; }

    // Mesh shapes: the mesh (held for the shape's life) and its flags; null and 0 otherwise.
    Mesh* getMesh() const { return m_Mesh; }
    uint32_t getMeshFlags() const { return m_MeshFlags; }

    // The Bullet objects behind it; opaque outside the kit.
    void* getBackend() const { return m_Backend; }

private:
    friend class Actor;
    friend class Scene;
    friend struct SceneImpl;
    Shape() = default;
    ~Shape() = default;
    void Rebuild();

    Actor* m_Actor = nullptr;
    ShapeType m_Type = kShapeBox;
    int m_Group = 0;
    uint32_t m_Flags = 0;
    int m_Material = 0;
    Pose m_LocalPose = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    Vector3f m_HalfExtents = Vector3f(0, 0, 0);
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    CCDSkeleton* m_CCDSkeleton = nullptr;
    Mesh* m_Mesh = nullptr;
    uint32_t m_MeshFlags = 0;
    void* m_Backend = nullptr;       // btCollisionShape
    void* m_TriggerObject = nullptr; // btCollisionObject of a trigger shape, else null
};

class Actor
{
public:
    Scene& getScene() const { return *m_Scene; }
    bool isDynamic() const { return m_Dynamic; }
    // Dynamic and not kinematic: what the simulation moves.
    bool movesFreely() const { return m_Dynamic && (m_BodyFlags & kBodyKinematic) == 0; }
    void* userData = nullptr;

    // Null when the descriptor is invalid or acceptsShape refuses it.
    Shape* createShape(const ShapeDesc& desc);
    // IsValid, and Bullet's limit: a triangle mesh cannot be simulated, so a dynamic actor takes one only
    // while it is kinematic.
    bool acceptsShape(const ShapeDesc& desc) const;
    void releaseShape(Shape& shape);
    int getNbShapes() const { return static_cast<int>(m_Shapes.size()); }
    Shape* const* getShapes() const { return m_Shapes.data(); }

    Pose getGlobalPose() const;
    void setGlobalPose(const Pose& pose);
    Vector3f getGlobalPosition() const { return getGlobalPose().position; }
    Quaternionf getGlobalOrientation() const { return getGlobalPose().rotation; }

    Vector3f getLinearVelocity() const;
    void setLinearVelocity(const Vector3f& velocity);
    Vector3f getAngularVelocity() const;
    void setAngularVelocity(const Vector3f& velocity);
    float getMass() const { return m_Mass; }
    // Mass and inertia from the solid shapes; a total mass above 0 wins over density.
    void updateMassFromShapes(float density, float totalMass);

    bool isSleeping() const;
    void wakeUp();

    int getGroup() const { return m_Group; }
    void setGroup(int group) { m_Group = group; }

    // ---- Bodies (dynamic actors only; static actors ignore these and answer defaults) ----
    void raiseBodyFlag(uint32_t flags);
    void clearBodyFlag(uint32_t flags);
    bool readBodyFlag(uint32_t flag) const { return (m_BodyFlags & flag) != 0; }
    uint32_t getBodyFlags() const { return m_BodyFlags; }
    // Non-positive or non-finite masses are ignored; the inertia stays.
    void setMass(float mass);
    void setCMassOffsetLocalPosition(const Vector3f& position);
    Pose getCMassLocalPose() const { return m_MassPose; }
    Vector3f getCMassGlobalPosition() const;
    void setMassSpaceInertiaTensor(const Vector3f& inertia);
    Vector3f getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setLinearDamping(float damping);
    float getLinearDamping() const;
    void setAngularDamping(float damping);
    float getAngularDamping() const;
    void setMaxAngularVelocity(float velocity) { m_MaxAngularVelocity = velocity; }
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setSolverIterationCount(int count) { m_SolverIterations = count; }
    int getSolverIterationCount() const { return m_SolverIterations; }
    // False, nothing applied, for a non-finite force; true otherwise, also when a kinematic or static
    // actor leaves the force alone.
    bool addForce(const Vector3f& force, int mode = kForce, bool wakeup = true);
    void addLocalForce(const Vector3f& force, int mode = kForce, bool wakeup = true);
    void addForceAtPos(const Vector3f& force, const Vector3f& position, int mode = kForce, bool wakeup = true);
    void setGlobalPosition(const Vector3f& position);
    void setGlobalOrientation(const Quaternionf& rotation);
    // Kinematic bodies: where the next step takes them.
    void moveGlobalPose(const Pose& pose);
    void moveGlobalPosition(const Vector3f& position);
    void moveGlobalOrientation(const Quaternionf& rotation);
    void wakeUp(float wakeCounter);
    void putToSleep();
    void saveBodyToDesc(BodyDesc& desc) const;

private:
    friend class Scene;
    friend class Shape;
    friend struct SceneImpl;
    friend bool BaselineRayTestSingle(const Shape& shape, const Vector3f& from, const Vector3f& to);
    friend class Controller;
    Actor() = default;
    ~Actor() = default;

    Scene* m_Scene = nullptr;
    bool m_Dynamic = false;
    float m_Mass = 0.0f;
    int m_Group = 0;
    std::vector<Shape*> m_Shapes;
    void* m_Object = nullptr;   // btCollisionObject or btRigidBody
    void* m_Compound = nullptr; // btCompoundShape of the solid shapes

    // Bodies.
    friend void BaselineApplyCentralForce(Actor& actor, const Vector3f& force);
    friend void ApplyKinematicTargets(SceneImpl& scene);
    friend struct BodyAccess;
    void ApplyBodyDesc(const BodyDesc& desc);
    // Brings Bullet's gravity, factors and kinematic state in line with the body flags.
    void SyncBodyFlags();
    void ApplyMassProps();
    void SetMassPose(const Pose& pose);
    Pose m_MassPose = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
    Vector3f m_Inertia = Vector3f(1, 1, 1);
    uint32_t m_BodyFlags = 0;
    float m_MaxAngularVelocity = -1.0f;
    float m_SleepLinear = -1.0f;
    float m_SleepAngular = -1.0f;
    float m_SleepEnergy = -1.0f;
    float m_SleepDamping = 0.0f;
    float m_ContactReportThreshold = 3.4028235e38f;
    float m_CCDMotionThreshold = 0.0f;
    int m_SolverIterations = 4;
    bool m_HasKinematicTarget = false;
    Pose m_KinematicTarget = {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)};
};

class Joint
{
public:
    void* userData = nullptr;
    float getBreakingImpulse() const { return m_BreakImpulse; }
    Actor* getActor(int i) const { return m_Actors[i & 1]; }

private:
    friend class Scene;
    friend struct SceneImpl;
    Joint() = default;
    ~Joint() = default;
    Actor* m_Actors[2] = {nullptr, nullptr};
    float m_BreakImpulse = 0.0f;
    bool m_Broken = false;
    void* m_Constraint = nullptr;
};

class Scene
{
public:
    void setGravity(const Vector3f& gravity);
    Vector3f getGravity() const;
    void setTiming(float maxTimestep, int maxIterations);

    // Null when a shape descriptor is invalid.
    Actor* createActor(const ActorDesc& desc);
    void releaseActor(Actor& actor);
    int getNbActors() const;

    // Index 0 is the default material, made with the scene.
    Material* createMaterial(const MaterialDesc& desc);
    void releaseMaterial(Material& material);
    Material* getMaterialFromIndex(int index) const;
    int getNbMaterials() const;

    void setGroupCollisionFlag(int group1, int group2, bool collide);
    bool getGroupCollisionFlag(int group1, int group2) const;
    void setActorGroupPairFlags(int group1, int group2, uint32_t flags);
    uint32_t getActorGroupPairFlags(int group1, int group2) const;

    void setUserTriggerReport(TriggerReport* report);
    TriggerReport* getUserTriggerReport() const;
    void setUserContactReport(ContactReport* report);
    ContactReport* getUserContactReport() const;
    void setUserNotify(JointReport* report);
    JointReport* getUserNotify() const;

    // Advances by exactly dt; fetchResults then delivers the reports of the step.
    void simulate(float dt);
    void flushStream() {}
    void fetchResults();
    // Brings every object's bounds up to date for queries.
    void flushCaches();

    // Closest or any hit among the shapes whose group is in the mask; direction is unit.
    bool raycastClosestShape(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                             uint32_t groupMask, RaycastHit& hit) const;
    bool raycastAnyShape(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                         uint32_t groupMask) const;
    // Shapes of the groups whose world bounds meet the box, at most maxShapes written; the count written.
    int overlapAABBShapes(const Vector3f& min, const Vector3f& max, int shapesType, int maxShapes, Shape** out,
                          uint32_t groupMask) const;
    // Shapes whose bounds meet the sphere (the caller applies checkOverlapSphere for the exact test).
    void overlapSphereShapes(const Vector3f& centre, float radius, int shapesType, uint32_t groupMask,
                             std::vector<Shape*>& out) const;

    // A ball joint between two actors (the second may be null: the world) at a world anchor, breaking when
    // its impulse reaches breakImpulse.
    Joint* createJoint(Actor* a, Actor* b, const Vector3f& anchor, float breakImpulse);
    void releaseJoint(Joint& joint);

    // How many objects of other kinds the scene still holds (joints, then nothing further yet).
    int getNbJoints() const;

    SceneImpl& impl() const { return *m_Impl; }

private:
    friend class Sdk;
    Scene() = default;
    ~Scene();
    SceneImpl* m_Impl = nullptr;
};

class Sdk
{
public:
    void setParameter(int parameter, float value);
    // 0 for a parameter never set and without a default.
    float getParameter(int parameter) const;

    Scene* createScene(float maxTimestep, int maxIterations);
    void releaseScene(Scene& scene);
    int getNbScenes() const { return static_cast<int>(m_Scenes.size()); }

    CCDSkeleton* createCCDSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles,
                                   int triangleCount);
    void releaseCCDSkeleton(CCDSkeleton& skeleton);
    int getNbCCDSkeletons() const { return m_Skeletons; }

    // Parameter numbers the kit applies.
    enum
    {
        kSkinWidth = 1,
        kDefaultSleepLinVelSquared = 2,
        kDefaultSleepAngVelSquared = 3,
        kBounceThreshold = 4,
        kMaxAngularVelocity = 7,
    };

private:
    friend Sdk* CreateSdk();
    friend void ReleaseSdk(Sdk*);
    friend struct SceneImpl;
    Sdk();
    ~Sdk();
    void ApplyParameters();

    std::vector<std::pair<int, float>> m_Parameters;
    std::vector<Scene*> m_Scenes;
    int m_Skeletons = 0;
};

// ---- Mesh cooking ----
// A mesh reaches the kit in two steps, as with a real cooking library: cooking turns a vertex and
// triangle description into bytes written to a Stream (which may be kept, or done on a loading thread),
// and a Mesh is made back from such a stream. The cooked form is our own: a 4-byte tag "HKM1", the kind
// (1 triangle mesh, 2 convex), the flags, the vertex and triangle counts (all 32-bit), the points (three
// floats each) and, for a triangle mesh, the triangles (three 32-bit indices each). Cooking refuses
// missing arrays, strides too short, points not finite or farther than 1e15 from the origin (Bullet's
// bounds overflow there) and indices outside the vertices; a triangle mesh
// needs a triangle, a convex one a point. Reading checks every count against the bytes really there.
// Behind a Mesh: a btBvhTriangleMeshShape over its own copy of the data, or a btConvexHullShape of the
// points. Meshes belong to no SDK or scene: an engine mesh may cook before the physics starts. A shape
// holds its mesh; releasing a mesh that shapes still use frees it when the last of them goes.

// The kit's stream interface. Reads past the data read nothing: the single values answer 0,
// readBuffer false.
class Stream
{
public:
    virtual ~Stream() {}
    virtual uint8_t readByte() = 0;
    virtual uint16_t readWord() = 0;
    virtual uint32_t readDword() = 0;
    virtual float readFloat() = 0;
    virtual double readDouble() = 0;
    virtual bool readBuffer(void* buffer, uint32_t size) = 0;
    virtual Stream& storeByte(uint8_t value) = 0;
    virtual Stream& storeWord(uint16_t value) = 0;
    virtual Stream& storeDword(uint32_t value) = 0;
    virtual Stream& storeFloat(float value) = 0;
    virtual Stream& storeDouble(double value) = 0;
    virtual Stream& storeBuffer(const void* buffer, uint32_t size) = 0;
};

enum MeshFlag
{
    kMeshFlipNormals = 1,      // cooking: reverse every triangle (an odd negative scale)
    kMesh16BitIndices = 2,     // cooking: the triangles are 16-bit
    kMeshComputeConvex = 4,    // cooking: a convex hull of the points (triangles ignored)
};

enum ShapeMeshFlag
{
    kMeshSmoothSphereCollisions = 1, // kept on the shape; Bullet has no such mode
};

enum MeshKind
{
    kMeshKindTriangles = 1,
    kMeshKindConvex = 2,
};

struct MeshDesc
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;    // three floats at each stride
    const void* triangles = nullptr; // three indices (16- or 32-bit) at each stride
    uint32_t flags = 0;
};

class Mesh
{
public:
    bool isConvex() const { return m_Kind == kMeshKindConvex; }
    uint32_t getFlags() const { return m_Flags; }
    const std::vector<Vector3f>& getPoints() const { return m_Points; }
    // Three indices per triangle; empty for a convex mesh.
    const std::vector<uint32_t>& getTriangles() const { return m_Triangles; }
    // Shapes made on it that still exist.
    int getReferenceCount() const { return m_References; }
    void* getBackend() const { return m_Backend; }

private:
    friend Mesh* CreateTriangleMesh(Stream& stream);
    friend Mesh* CreateConvexMesh(Stream& stream);
    friend void ReleaseMesh(Mesh& mesh);
    friend struct MeshAccess;
    Mesh() = default;
    ~Mesh();

    int m_Kind = kMeshKindTriangles;
    uint32_t m_Flags = 0;
    std::vector<Vector3f> m_Points;
    std::vector<uint32_t> m_Triangles;
    int m_References = 0;
    bool m_Released = false;
    void* m_Backend = nullptr; // btBvhTriangleMeshShape or btConvexHullShape
    void* m_Data = nullptr;    // btTriangleIndexVertexArray of a triangle mesh
};

// False on this kit never; kept so that a start-up can report a cooking library that is missing.
bool InitCooking();
bool CookTriangleMesh(const MeshDesc& desc, Stream& stream);
bool CookConvexMesh(const MeshDesc& desc, Stream& stream);
// Null when the stream holds no valid cooked mesh of that kind at its read position.
Mesh* CreateTriangleMesh(Stream& stream);
Mesh* CreateConvexMesh(Stream& stream);
// Both kinds; the mesh is gone once no shape holds it.
void ReleaseMesh(Mesh& mesh);
// Meshes made and not yet freed.
int GetNbMeshes();

// ---- Cloth ----
// Bullet has no cloth that follows a skinned mesh; the kit's cloth is a stand-in that records what it is
// handed (the three set calls, each a buffer of points at a byte stride of 12) and simulates nothing, so
// the engine's vertex exchange can run against it.
class Cloth
{
public:
    enum Call
    {
        kSetPositions,
        kSetConstrainPositions,
        kSetConstrainNormals,
    };

    // count points read from buffer at byteStride (12 or more); other strides are refused.
    void setPositions(const void* buffer, int count, int byteStride);
    void setConstrainPositions(const void* buffer, int count, int byteStride);
    void setConstrainNormals(const void* buffer, int count, int byteStride);

    // In call order.
    const std::vector<Call>& getCalls() const { return m_Calls; }
    const std::vector<Vector3f>& getPositions() const { return m_Positions; }
    const std::vector<Vector3f>& getConstrainPositions() const { return m_ConstrainPositions; }
    const std::vector<Vector3f>& getConstrainNormals() const { return m_ConstrainNormals; }

private:
    bool Copy(Call call, const void* buffer, int count, int byteStride, std::vector<Vector3f>& out);

    std::vector<Call> m_Calls;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_ConstrainPositions;
    std::vector<Vector3f> m_ConstrainNormals;
};

// ---- Capsule character controllers (PhysicsKitController.cpp) ----
//
// A controller is an upright capsule (Y up) that the engine moves by displacements instead of simulating.
// Our own over Bullet's convex sweeps (Bullet's character controller reports no hits and is not used):
// - The capsule lives on a kinematic actor of its own in the scene (user data null): its one shape
//   (radius, straight height) is what ray casts, triggers and bodies meet. Moves sweep the same capsule
//   grown by the skin width, so the actor's shape stays that far from what it touches.
// - move(displacement) runs three passes: up by the rising part of the displacement plus the step offset
//   (only when the move goes sideways and not up), sideways by the horizontal part sliding along each
//   surface hit (up to four planes, creases followed), then down by the falling part plus the step that
//   was climbed. A surface whose normal's Y is below the slope limit (a cosine; 0 means no limit) cannot
//   be walked up: the side pass slides along it as along a wall, and a move that climbed the step onto
//   such a surface is redone without the step. A remaining motion shorter than the minimum distance is
//   not carried out. A capsule found overlapping something first is pushed out of it.
// - Flags of a move: 1 sides (a side-pass hit on a surface that is not walkable), 2 above (the rising
//   part blocked), 4 below (a down-pass hit).
// - Obstacles: solid shapes of the active groups (bit per group), static or moving, and other enabled
//   controllers; triggers are passed through. The hit report hears each touched shape once per move
//   (its first contact): onShapeHit for shapes of actors, onControllerHit for other controllers.
// - Position: the capsule's centre in double precision; the filtered position equals it (sharpness is
//   accepted and not applied). Interaction and climbing modes are kept, not applied.
// - The manager allocates its controllers through the allocator it is given.

enum ControllerFlag
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

enum ControllerAction
{
    kControllerActionNone = 0,
    kControllerActionPush = 1,
};

struct ExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
    ExtendedVec3() = default;
    ExtendedVec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
};

class Controller;
class ControllerManager;
bool BaselineControllerSweep(const Controller& controller, const Vector3f& motion);

struct ControllerShapeHit
{
    Controller* controller;
    Shape* shape;
    ExtendedVec3 worldPos;
    Vector3f worldNormal;
    Vector3f dir;  // unit direction of the sweep that touched
    float length;  // how far that sweep went before the touch
};

struct ControllersHit
{
    Controller* controller;
    Controller* other;
};

class ControllerHitReport
{
public:
    // Both answer a ControllerAction; the kit does not push.
    virtual int onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual int onControllerHit(const ControllersHit& hit) = 0;
    virtual ~ControllerHitReport() {}
};

class ControllerAllocator
{
public:
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* block, size_t size) = 0;
    virtual void free(void* block) = 0;
    virtual ~ControllerAllocator() {}
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    int upDirection = 1;      // Y; the only one supported
    float slopeLimit = 0.707f; // cosine of the steepest walkable slope; 0 for none
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    float radius = 0.5f;
    float height = 1.0f; // the straight part between the cap centres
    ControllerHitReport* callback = nullptr;
    int interactionMode = 0;
    int climbingMode = 0;
    void* userData = nullptr;

    // False for non-finite values, radius or height not above 0, negative skin or step, a slope limit
    // outside [0, 1], or another up direction.
    bool IsValid() const;
};

class Controller
{
public:
    // Collision flags of the move; nothing moves for a non-finite displacement. activeGroups: bit per
    // shape group that blocks.
    uint32_t move(const Vector3f& displacement, uint32_t activeGroups, float minDistance, float sharpness = 1.0f);
    const ExtendedVec3& getPosition() const { return m_Position; }
    const ExtendedVec3& getFilteredPosition() const { return m_Position; }
    // Teleports (no sweep); false for a non-finite position.
    bool setPosition(const ExtendedVec3& position);
    Actor* getActor() const { return m_Actor; }
    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
    // False (unchanged) unless finite and above 0.
    bool setRadius(float radius);
    bool setHeight(float height);
    float getSlopeLimit() const { return m_SlopeLimit; }
    float getSkinWidth() const { return m_SkinWidth; }
    float getStepOffset() const { return m_StepOffset; }
    void setStepOffset(float offset);
    int getInteractionMode() const { return m_InteractionMode; }
    int getClimbingMode() const { return m_ClimbingMode; }
    // Off: moves go through everything and other controllers pass through this one.
    void setCollision(bool enabled) { m_Collision = enabled; }
    bool getCollision() const { return m_Collision; }
    // The scene's bounds may have moved since the last move.
    void reportSceneChanged();
    void* userData = nullptr;

private:
    friend class ControllerManager;
    friend bool BaselineControllerSweep(const Controller& controller, const Vector3f& motion);
    struct Sweep;
    Controller() = default;
    ~Controller();
    // Turns the actor's body into a kinematic one.
    static void MakeKinematic(Actor& actor);
    void SyncActor();
    void RebuildSweepShape();
    void Recover(double* position, uint32_t groups);
    // One pass: moves position along motion, sliding up to four times when slide is set; answers the
    // distance covered and the last hit normal's Y (2 when nothing was hit). A downward hit on an edge or
    // corner whose point lies in (edgeLow, edgeHigh] counts with the slope of the surface past it.
    float Pass(double* position, const Vector3f& motion, int pass, bool slide, uint32_t groups, float minDistance,
               uint32_t& flags, float& lastNormalY, double edgeLow = 0.0, double edgeHigh = -1.0);
    void Report(Shape* shape, const double* point, const Vector3f& normal, const Vector3f& dir, float length);

    ControllerManager* m_Manager = nullptr;
    Scene* m_Scene = nullptr;
    Actor* m_Actor = nullptr;
    void* m_SweepShape = nullptr; // btCapsuleShape of radius + skin
    ExtendedVec3 m_Position;
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    float m_SlopeLimit = 0.0f;
    float m_SkinWidth = 0.0f;
    float m_StepOffset = 0.0f;
    int m_InteractionMode = 0;
    int m_ClimbingMode = 0;
    bool m_Collision = true;
    ControllerHitReport* m_Callback = nullptr;
    std::vector<const void*> m_Touched; // shapes and controllers reported during the current move
};

class ControllerManager
{
public:
    // Null for an invalid descriptor or when the kit cannot make the actor.
    Controller* createController(Scene& scene, const CapsuleControllerDesc& desc);
    void releaseController(Controller& controller);
    int getNbControllers() const { return static_cast<int>(m_Controllers.size()); }
    Controller* getController(int index) const;
    // The controller whose actor this is, or null.
    Controller* findController(const Actor* actor) const;
    // Releases every controller.
    void purgeControllers();

private:
    friend ControllerManager* CreateControllerManager(ControllerAllocator& allocator);
    friend void ReleaseControllerManager(ControllerManager* manager);
    explicit ControllerManager(ControllerAllocator& allocator) : m_Allocator(allocator) {}
    ~ControllerManager();

    ControllerAllocator& m_Allocator;
    std::vector<Controller*> m_Controllers;
};

ControllerManager* CreateControllerManager(ControllerAllocator& allocator);
// Releases its controllers too; null is accepted.
void ReleaseControllerManager(ControllerManager* manager);

// Null when the kit cannot start (or a test made it fail).
Sdk* CreateSdk();
void ReleaseSdk(Sdk* sdk);
void SetCreateSdkFailsForTests(bool fail);
} // namespace physkit
