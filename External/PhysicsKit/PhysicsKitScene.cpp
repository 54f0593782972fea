// Scenes, actors and shapes of the kit over one Bullet dynamics world each.

#include <algorithm>
#include <cmath>
#include <map>

#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
// Builds and runs Bullet worlds from the kit's own descriptions of actors, shapes, materials and
// joints. An actor owns one Bullet object and one compound: its solid shapes are children of that
// compound, while a trigger shape is a separate collision object without contact response that is
// moved along with the actor. User pointers and indices on the Bullet objects lead back to the
// kit, and the overlap filter depends on them. Shape changes end in UpdateBodyShape, which renews
// the broadphase entries so that pairs are filtered again. A frame is simulate followed by
// fetchResults; teardown takes joints before bodies, and shapes before their actor.
btCollisionShape* MakeBackend(Shape& shape, ShapeType type, const Vector3f& halfExtents, float radius, float height)
{
    btCollisionShape* backend = nullptr;
    switch (type)
    {
    case kShapeTriangleMesh:
    case kShapeConvexMesh:
        backend = MakeMeshBackend(*shape.getMesh());
        break;
    case kShapeBox:
    {
        btBoxShape* box = new btBoxShape(ToBt(halfExtents));
        // The margin lies inside the outer extents; a thin box takes a thinner one.
        const float thinnest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
        box->setMargin(std::min(0.04f, thinnest));
        backend = box;
        break;
    }
    case kShapeSphere:
        backend = new btSphereShape(radius);
        break;
    case kShapeCapsule:
        // Bullet's capsule height is the distance between the two cap centres, so a radius of 0.5
        // and a height of 2 stand 3 units tall along local y. checkOverlapSphere counts on the
        // same meaning.
        backend = new btCapsuleShape(radius, height);
        break;
    }
    // ShapeAt reads this pointer to get from a compound child back to the kit's shape, so each
    // backend has to carry it.
    backend->setUserPointer(&shape);
    return backend;
}

// Children are found by address because removing one can change the indices of others; an index
// must not be stored across changes to the compound. Returns -1 for a shape that is not a child.
int ChildIndexOf(const btCompoundShape& compound, const btCollisionShape* child)
{
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i) == child)
            return i;
    return -1;
}

// Slab test of a ray against a box: the exit distance, or -1 when it misses.
float RayBoxExit(const btVector3& origin, const btVector3& direction, const btVector3& min, const btVector3& max)
{
    // Starting enter at 0 rejects a box that lies wholly behind the origin, while an origin inside
    // the box still yields a positive exit.
    float enter = 0.0f, exit = 3.4e38f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis], d = direction[axis];
        // A ray parallel to this pair of faces never crosses them, so it misses when it starts
        // outside the slab; otherwise the axis sets no limit. This also avoids dividing by zero.
        if (std::fabs(d) < 1e-20f)
        {
            if (o < min[axis] || o > max[axis])
                return -1.0f;
            continue;
        }
        // For an origin of -5, a direction of 1 and a slab from -1 to 1, t0 is 4 and t1 is 6. A
        // negative direction gives them in reverse order, hence the swap. The ray is inside the
        // box between the latest entry and the earliest exit over the three axes.
        float t0 = (min[axis] - o) / d, t1 = (max[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit)
            return -1.0f;
    }
    return exit;
}
} // namespace

// ---- Overlap filter and object helpers ----

void SceneImpl::PreTick(btDynamicsWorld* world, btScalar)
{
    SceneImpl* scene = static_cast<SceneImpl*>(world->getWorldUserInfo());
    const float sdkCap = scene->sdk.getParameter(Sdk::kMaxAngularVelocity);
    for (Actor* actor : scene->actors)
    {
        if (!actor->isDynamic())
            continue;
        btRigidBody* body = static_cast<btRigidBody*>(actor->m_Object);
        const float bodyCap = actor->getMaxAngularVelocity();
        // A positive cap of the actor's own wins over the SDK's; when neither is positive the spin
        // is left alone.
        const float cap = bodyCap > 0.0f ? bodyCap : sdkCap;
        if (cap > 0.0f)
        {
            const btVector3 w = body->getAngularVelocity();
            const btScalar length = w.length();
            // Scaling the whole vector keeps the axis of rotation: a speed of 20 under a cap of 5
            // is multiplied by 0.25.
            if (length > cap)
                body->setAngularVelocity(w * (cap / length));
        }
        scene->SyncTriggers(*actor);
    }
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    Actor* a0 = SceneImpl::ActorOf(o0);
    Actor* a1 = SceneImpl::ActorOf(o1);
    // An actor's trigger objects and its body share one actor, so this also keeps a trigger from
    // pairing with its own body.
    if (a0 == nullptr || a1 == nullptr || a0 == a1)
        return false;
    // Static and kinematic actors never meet each other.
    if (!a0->movesFreely() && !a1->movesFreely())
        return false;
    // Two triggers are never paired, whatever their groups say.
    if (SceneImpl::IsTriggerObject(o0) && SceneImpl::IsTriggerObject(o1))
        return false;
    return scene.GroupsCollide(SceneImpl::ObjectGroups(o0), SceneImpl::ObjectGroups(o1));
}

// The user index tells what the user pointer is: a Shape for a trigger object, an Actor for a
// body. Casting without looking at the index first would read the wrong type.
Actor* SceneImpl::ActorOf(const btCollisionObject* object)
{
    if (object->getUserIndex() == kTriggerObject)
        return &static_cast<Shape*>(object->getUserPointer())->getActor();
    return static_cast<Actor*>(object->getUserPointer());
}

// Gives a bit mask of groups: one bit for a trigger, the union of the solid shapes' groups for a
// body. Solid shapes in groups 1 and 3 give binary 1010. An actor with nothing but triggers gives
// 0, so its body pairs with nothing while the triggers still pair by their own group.
uint32_t SceneImpl::ObjectGroups(const btCollisionObject* object)
{
    if (object->getUserIndex() == kTriggerObject)
        return 1u << static_cast<Shape*>(object->getUserPointer())->getGroup();
    const Actor* actor = static_cast<const Actor*>(object->getUserPointer());
    uint32_t groups = 0;
    for (const Shape* shape : actor->m_Shapes)
        if (shape->m_TriggerObject == nullptr)
            groups |= 1u << shape->getGroup();
    return groups;
}

Shape* SceneImpl::ShapeAt(const btCollisionObject* object, int childIndex, int part)
{
    if (object->getUserIndex() == kTriggerObject)
        return static_cast<Shape*>(object->getUserPointer());
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound())
        return nullptr;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    if (part >= 0)
    {
        // Bullet names a mesh triangle (part, triangle) in place of the compound child: the child is the
        // actor's triangle mesh (the first of them when an actor holds several).
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            Shape* child = static_cast<Shape*>(compound->getChildShape(i)->getUserPointer());
            if (child != nullptr && child->getType() == kShapeTriangleMesh)
                return child;
        }
    }
    // An index outside the compound falls back to the first child rather than failing; the check
    // below then covers a compound with no children, for which the result is null.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        childIndex = 0;
    if (compound->getNumChildShapes() == 0)
        return nullptr;
    return static_cast<Shape*>(compound->getChildShape(childIndex)->getUserPointer());
}

// One allowed combination is enough to let the pair through. With groups0 of binary 101, rows 0
// and 2 are tested against groups1, and the loop ends once no bits are left. Only the rows of
// groups0 are read, which works because setGroupCollisionFlag keeps the table symmetric.
bool SceneImpl::GroupsCollide(uint32_t groups0, uint32_t groups1) const
{
    for (int i = 0; i < 32 && groups0 != 0; ++i, groups0 >>= 1)
        if ((groups0 & 1u) != 0 && (groupCollision[i] & groups1) != 0)
            return true;
    return false;
}

SceneImpl::SceneImpl(Sdk& sdk_, Scene& owner_)
    : sdk(sdk_), owner(owner_), dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration), filter(*this)
{
    // With all bits set, each of the 32 groups collides with all groups, itself included, until
    // setGroupCollisionFlag clears a bit.
    for (uint32_t& row : groupCollision)
        row = 0xFFFFFFFFu;
    for (auto& row : pairFlags)
        for (uint32_t& flags : row)
            flags = 0;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setInternalTickCallback(&SceneImpl::PreTick, this, true);
    world.setGravity(btVector3(0, -9.81f, 0));
}

SceneImpl::~SceneImpl()
{
    // Joints go first because their constraints refer to the bodies. The release calls come back
    // here through the owner's m_Impl, which still points at this object while Scene's destructor
    // deletes it.
    while (!joints.empty())
        owner.releaseJoint(*joints.back());
    while (!actors.empty())
        owner.releaseActor(*actors.back());
    // Slots emptied by releaseMaterial hold null, which delete accepts.
    for (Material* material : materials)
        delete material;
}

void SceneImpl::ApplyParameters()
{
    btContactSolverInfo& info = world.getSolverInfo();
    // The SDK holds this as a negative velocity and Bullet wants a positive speed below which
    // contacts do not bounce, so -2 becomes 2.
    info.m_restitutionVelocityThreshold = -sdk.getParameter(Sdk::kBounceThreshold);
    for (Actor* actor : actors)
        if (actor->isDynamic())
            ApplyBodyParameters(*static_cast<btRigidBody*>(actor->m_Object));
}

void SceneImpl::ApplyBodyParameters(btRigidBody& body) const
{
    // The SDK keeps squared speeds and Bullet takes plain ones: 0.0225 becomes 0.15. Clamping at 0
    // keeps a negative parameter from turning into NaN.
    float linear = std::sqrt(std::max(0.0f, sdk.getParameter(Sdk::kDefaultSleepLinVelSquared)));
    float angular = std::sqrt(std::max(0.0f, sdk.getParameter(Sdk::kDefaultSleepAngVelSquared)));
    // A body's own sleep speeds, when it has them, win over the SDK's.
    const Actor* actor = body.getUserIndex() == kBodyObject ? static_cast<const Actor*>(body.getUserPointer()) : nullptr;
    if (actor != nullptr)
    {
        // A negative sleep speed means the actor has none of its own, while 0 is a real value and
        // is used.
        if (actor->m_SleepLinear >= 0.0f)
            linear = actor->m_SleepLinear;
        if (actor->m_SleepAngular >= 0.0f)
            angular = actor->m_SleepAngular;
    }
    body.setSleepingThresholds(linear, angular);
}

// Bullet asks the overlap filter when a pair is about to be added, not for pairs it already holds.
// Renewing the proxy drops the object's pairs, so a changed group or shape set takes effect for
// them too.
void SceneImpl::Refresh(btCollisionObject* object)
{
    if (object->getBroadphaseHandle() != nullptr)
        world.refreshBroadphaseProxy(object);
    world.updateSingleAabb(object);
}

void SceneImpl::RefreshActor(Actor& actor)
{
    Refresh(static_cast<btCollisionObject*>(actor.m_Object));
    for (Shape* shape : actor.m_Shapes)
        if (shape->m_TriggerObject != nullptr)
            Refresh(static_cast<btCollisionObject*>(shape->m_TriggerObject));
}

// Trigger objects are not attached to the body as far as Bullet knows, so they stay behind unless
// this runs after a move. PreTick, simulate and the pose setters call it for that reason. The
// trigger's place is the actor's frame times the shape's local pose.
void SceneImpl::SyncTriggers(Actor& actor)
{
    const btTransform body = ActorFrame(actor);
    for (Shape* shape : actor.m_Shapes)
        if (shape->m_TriggerObject != nullptr)
        {
            btCollisionObject* object = static_cast<btCollisionObject*>(shape->m_TriggerObject);
            const btTransform t = body * ToBt(shape->m_LocalPose);
            object->setWorldTransform(t);
            object->setInterpolationWorldTransform(t);
            world.updateSingleAabb(object);
        }
}

// Has to run after shapes are added, removed or rebuilt. An actor without solid shapes is given
// the scene's shared emptyShape in place of its childless compound, and ShapeAt recognises that
// case because emptyShape is not handled as a compound. RefreshActor comes last so that filtering
// sees the new shape set.
void SceneImpl::UpdateBodyShape(Actor& actor)
{
    btCollisionObject* object = static_cast<btCollisionObject*>(actor.m_Object);
    btCompoundShape* compound = static_cast<btCompoundShape*>(actor.m_Compound);
    compound->recalculateLocalAabb();
    btCollisionShape* wanted = compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(compound)
                                                                   : static_cast<btCollisionShape*>(&emptyShape);
    if (object->getCollisionShape() != wanted)
        object->setCollisionShape(wanted);
    RefreshActor(actor);
}

// Drops remembered trigger pairs that name this shape. It must run before the shape is deleted:
// the keys are bare addresses, and a new shape at the same address would pass for the old one.
void SceneImpl::Forget(Shape& shape)
{
    lastTriggers.erase(std::remove_if(lastTriggers.begin(), lastTriggers.end(),
                                      [&shape](const std::pair<Shape*, Shape*>& key) {
                                          return key.first == &shape || key.second == &shape;
                                      }),
                       lastTriggers.end());
}

// Does for remembered contact pairs what the shape overload does for triggers, and must likewise
// come before the actor is deleted.
void SceneImpl::Forget(Actor& actor)
{
    lastContacts.erase(std::remove_if(lastContacts.begin(), lastContacts.end(),
                                      [&actor](const std::pair<Actor*, Actor*>& key) {
                                          return key.first == &actor || key.second == &actor;
                                      }),
                       lastContacts.end());
}

// Shortens a ray to what the broadphase covers, so that a near endless distance does not ruin
// float precision. If the bounds end 10 units ahead along an axis, the padding makes the exit 11
// and the result at most 12. A result of 0 means that the ray cannot meet anything.
float SceneImpl::ClipRay(const btVector3& origin, const btVector3& direction, float maxDistance) const
{
    btVector3 min, max;
    broadphase.getBroadphaseAabb(min, max);
    if (min.x() > max.x())
        return 0.0f;
    const btVector3 pad(1.0f, 1.0f, 1.0f);
    const float exit = RayBoxExit(origin, direction, min - pad, max + pad);
    if (exit < 0.0f)
        return 0.0f;
    return std::min(maxDistance, exit + 1.0f);
}

// ---- Shape ----

void Shape::Rebuild()
{
    SceneImpl& scene = m_Actor->getScene().impl();
    btCompoundShape* compound = static_cast<btCompoundShape*>(m_Actor->m_Compound);
    // What has to be undone is read from m_TriggerObject and not from m_Flags, since setFlag has
    // already stored the new flags by the time it calls this.
    if (m_TriggerObject != nullptr)
    {
        btCollisionObject* object = static_cast<btCollisionObject*>(m_TriggerObject);
        scene.world.removeCollisionObject(object);
        delete object;
        m_TriggerObject = nullptr;
    }
    else if (m_Backend != nullptr)
    {
        compound->removeChildShape(static_cast<btCollisionShape*>(m_Backend));
    }
    // The old backend may be freed only here, once neither the world nor the compound points to
    // it.
    delete static_cast<btCollisionShape*>(m_Backend);
    btCollisionShape* backend = MakeBackend(*this, m_Type, m_HalfExtents, m_Radius, m_Height);
    m_Backend = backend;
    if ((m_Flags & kShapeTrigger) != 0)
    {
        btCollisionObject* object = new btCollisionObject();
        object->setCollisionShape(backend);
        object->setUserPointer(this);
        object->setUserIndex(kTriggerObject);
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // On a dynamic actor the trigger is marked kinematic, as SyncTriggers will move it, and it
        // is kept from deactivating; on a static actor it is a static object.
        flags |= m_Actor->isDynamic() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        object->setCollisionFlags(flags);
        if (m_Actor->isDynamic())
            object->setActivationState(DISABLE_DEACTIVATION);
        object->setWorldTransform(ActorFrame(*m_Actor) * ToBt(m_LocalPose));
        // The user pointer, the index and this field are set before the object joins the world,
        // because adding it can create pairs at once and the overlap filter reads all three.
        m_TriggerObject = object;
        scene.world.addCollisionObject(object);
    }
    else
    {
        compound->addChildShape(ChildTransform(*m_Actor, m_LocalPose), backend);
    }
    scene.UpdateBodyShape(*m_Actor);
}

void Shape::setGroup(int group)
{
    // Groups are used as bit positions in 32-bit masks, which limits them to 0 through 31. The
    // refresh is needed because existing pairs were accepted under the old group.
    if (group < 0 || group > 31 || group == m_Group)
        return;
    m_Group = group;
    m_Actor->getScene().impl().RefreshActor(*m_Actor);
}

void Shape::setFlag(uint32_t flag, bool on)
{
    const uint32_t before = m_Flags;
    m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag);
    // Other flags are just stored. A change of the trigger bit moves the shape between the
    // compound and an object of its own, so remembered trigger pairs are dropped and the Bullet
    // side is rebuilt.
    if (((before & kShapeTrigger) != 0) != ((m_Flags & kShapeTrigger) != 0))
    {
        m_Actor->getScene().impl().Forget(*this);
        Rebuild();
    }
}

void Shape::setLocalPose(const Pose& pose)
{
    if (!IsFinitePose(pose))
        return;
    m_LocalPose = pose;
    SceneImpl& scene = m_Actor->getScene().impl();
    if (m_TriggerObject != nullptr)
    {
        scene.SyncTriggers(*m_Actor);
        return;
    }
    btCompoundShape* compound = static_cast<btCompoundShape*>(m_Actor->m_Compound);
    const int index = ChildIndexOf(*compound, static_cast<btCollisionShape*>(m_Backend));
    // A child's transform is not the local pose itself: ChildTransform converts it with the actor.
    // Passing true makes the compound recompute its local bounds, which the world bounds updated
    // below are taken from.
    if (index >= 0)
        compound->updateChildTransform(index, ChildTransform(*m_Actor, pose), true);
    scene.world.updateSingleAabb(static_cast<btCollisionObject*>(m_Actor->m_Object));
}

Pose Shape::getGlobalPose() const
{
    return FromBt(ActorFrame(*m_Actor) * ToBt(m_LocalPose));
}

void Shape::setGlobalPose(const Pose& pose)
{
    if (!IsFinitePose(pose))
        return;
    // Moves the whole actor so that this shape lands on the pose: world pose times the inverse of
    // the local pose. Without rotation, a shape offset by 2 on x that should be at 10 puts the
    // actor at 8. The other shapes move along.
    m_Actor->setGlobalPose(FromBt(ToBt(pose) * ToBt(m_LocalPose).inverse()));
}

void Shape::setDimensions(const Vector3f& halfExtents)
{
    // Zero half extents are accepted; negative, infinite or NaN ones leave the box as it was.
    if (m_Type != kShapeBox || !IsFinite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0)
        return;
    m_HalfExtents = halfExtents;
    Rebuild();
}

void Shape::setRadius(float radius)
{
    // Writing the test as !(radius > 0) also refuses NaN, which would slip past radius <= 0.
    // setHeight does the same.
    if ((m_Type != kShapeSphere && m_Type != kShapeCapsule) || !(radius > 0.0f) || !std::isfinite(radius))
        return;
    m_Radius = radius;
    Rebuild();
}

void Shape::setHeight(float height)
{
    if (m_Type != kShapeCapsule || !(height > 0.0f) || !std::isfinite(height))
        return;
    m_Height = height;
    Rebuild();
}

void Shape::getWorldBounds(Vector3f& min, Vector3f& max) const
{
    btVector3 lo, hi;
    const btTransform t = ActorFrame(*m_Actor) * ToBt(m_LocalPose);
    static_cast<btCollisionShape*>(m_Backend)->getAabb(t, lo, hi);
    min = FromBt(lo);
    max = FromBt(hi);
}

// Tests this one shape, whatever else the actor holds, and ignores collision groups. On a miss it
// returns false and leaves hit untouched.
bool Shape::raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit) const
{
    const float length = Magnitude(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f))
        return false;
    const btVector3 from = ToBt(origin);
    const btVector3 unit = ToBt(direction / length);
    // Casting no further than the shape's bounds keeps Bullet's arithmetic finite for endless rays.
    Vector3f lo, hi;
    getWorldBounds(lo, hi);
    const float exit = RayBoxExit(from, unit, ToBt(lo) - btVector3(1, 1, 1), ToBt(hi) + btVector3(1, 1, 1));
    if (exit < 0.0f)
        return false;
    // maxDistance is scaled by the length of direction, so a length of 2 and a maxDistance of 5
    // reach 10 world units. hit.distance below is in world units as well, being the hit fraction
    // times this reach.
    const float reach = std::min(maxDistance * length, exit + 1.0f);
    const btVector3 to = from + unit * reach;
    btCollisionObject* object = m_TriggerObject != nullptr ? static_cast<btCollisionObject*>(m_TriggerObject)
                                                           : static_cast<btCollisionObject*>(m_Actor->m_Object);
    const btTransform shapeTransform = ActorFrame(*m_Actor) * ToBt(m_LocalPose);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    // The object is passed along for the callback's sake; the geometry comes from the backend and
    // transform given explicitly, which keeps the actor's other shapes out of the test.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), object,
                                    static_cast<btCollisionShape*>(m_Backend), shapeTransform, result);
    if (!result.hasHit())
        return false;
    hit.shape = const_cast<Shape*>(this);
    hit.distance = result.m_closestHitFraction * reach;
    hit.point = FromBt(from + unit * hit.distance);
    hit.normal = FromBt(result.m_hitNormalWorld.normalized());
    hit.faceID = 0;
    hit.u = hit.v = 0.0f;
    return true;
}

bool Shape::checkOverlapSphere(const Vector3f& centre, float radius) const
{
    const Pose pose = getGlobalPose();
    const btTransform t = ToBt(pose);
    // Taking the centre into the shape's frame lets the box and capsule cases work with
    // axis-aligned clamping. Touching counts as overlap, since the comparisons include equality.
    const btVector3 local = t.invXform(ToBt(centre));
    switch (m_Type)
    {
    case kShapeBox:
    {
        // The clamp yields the point of the box nearest to the centre. For half extents of 1 and a
        // local centre of (3, 0, 0) that is (1, 0, 0), with a squared distance of 4, so a radius
        // of 2 just touches. A centre inside gives distance 0.
        btVector3 closest(btClamped(local.x(), -m_HalfExtents.x, m_HalfExtents.x),
                          btClamped(local.y(), -m_HalfExtents.y, m_HalfExtents.y),
                          btClamped(local.z(), -m_HalfExtents.z, m_HalfExtents.z));
        return (closest - local).length2() <= radius * radius;
    }
    case kShapeSphere:
        return local.length2() <= (radius + m_Radius) * (radius + m_Radius);
    case kShapeCapsule:
    {
        const float half = m_Height * 0.5f;
        // The nearest point on the segment between the cap centres stands in for the capsule. With
        // a height of 2 and a centre at local y 2 it is y 1, which leaves a distance of 1 to
        // compare with the sum of the radii.
        const btVector3 onAxis(0, btClamped(local.y(), -half, half), 0);
        return (local - onAxis).length2() <= (radius + m_Radius) * (radius + m_Radius);
    }
    case kShapeTriangleMesh:
    case kShapeConvexMesh:
        return MeshOverlapsSphere(*m_Mesh, t, centre, radius);
    }
    return false;
}

// ---- Actor ----

bool Actor::acceptsShape(const ShapeDesc& desc) const
{
    if (!desc.IsValid())
        return false;
    if (desc.type != kShapeTriangleMesh || !m_Dynamic)
        return true;
    const int flags = static_cast<btCollisionObject*>(m_Object)->getCollisionFlags();
    return (flags & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
}

Shape* Actor::createShape(const ShapeDesc& desc)
{
    if (!acceptsShape(desc))
        return nullptr;
    Shape* shape = new Shape();
    shape->m_Actor = this;
    shape->m_Type = desc.type;
    shape->m_Group = desc.group;
    shape->m_Flags = desc.flags;
    shape->m_Material = desc.materialIndex;
    shape->m_LocalPose = desc.localPose;
    shape->m_HalfExtents = desc.halfExtents;
    shape->m_Radius = desc.radius;
    shape->m_Height = desc.height;
    shape->m_CCDSkeleton = desc.ccdSkeleton;
    if (desc.type == kShapeTriangleMesh || desc.type == kShapeConvexMesh)
    {
        shape->m_Mesh = desc.mesh;
        shape->m_MeshFlags = desc.meshFlags;
        // The shape holds a reference to the mesh for as long as it lives; releaseShape gives it
        // back.
        RetainMesh(*desc.mesh);
    }
    shape->userData = desc.userData;
    // Listing the shape before Rebuild matters: the refresh inside runs the overlap filter, and
    // ObjectGroups collects the groups from this list.
    m_Shapes.push_back(shape);
    shape->Rebuild();
    if (m_Dynamic && desc.ccdSkeleton != nullptr)
    {
        // Bullet sweeps a sphere: the skeleton's smallest reach from the centre.
        btRigidBody* body = static_cast<btRigidBody*>(m_Object);
        float reach = 3.4e38f;
        // Each vertex counts with its largest absolute coordinate and the smallest of these wins:
        // (1, 0.5, 0.2) and (0.3, 0.4, 0.1) give 1 and 0.4, so the reach is 0.4. Using it as the
        // motion threshold too means that Bullet sweeps the body only in steps that carry it
        // further than that.
        for (const Vector3f& v : desc.ccdSkeleton->vertices)
            reach = std::min(reach, std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))));
        if (reach < 3.4e38f && reach > 0.0f)
        {
            body->setCcdSweptSphereRadius(reach);
            body->setCcdMotionThreshold(reach);
        }
    }
    return shape;
}

// Frees the shape and its Bullet objects; a shape that is not in this actor's list is ignored. The
// reference is dangling after the call.
void Actor::releaseShape(Shape& shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (it == m_Shapes.end())
        return;
    SceneImpl& scene = m_Scene->impl();
    scene.Forget(shape);
    m_Shapes.erase(it);
    if (shape.m_TriggerObject != nullptr)
    {
        btCollisionObject* object = static_cast<btCollisionObject*>(shape.m_TriggerObject);
        scene.world.removeCollisionObject(object);
        delete object;
    }
    else
    {
        static_cast<btCompoundShape*>(m_Compound)->removeChildShape(static_cast<btCollisionShape*>(shape.m_Backend));
    }
    // The backend goes before the mesh reference is given back, since it was built from that mesh.
    delete static_cast<btCollisionShape*>(shape.m_Backend);
    if (shape.m_Mesh != nullptr)
        ReleaseMeshReference(*shape.m_Mesh);
    delete &shape;
    // Comes last, when the shape has left both the list and the compound, so that bounds and
    // groups are worked out from the remaining shapes.
    scene.UpdateBodyShape(*this);
}

Pose Actor::getGlobalPose() const
{
    return FromBt(ActorFrame(*this));
}

void Actor::setGlobalPose(const Pose& pose)
{
    if (!IsFinitePose(pose))
        return;
    btCollisionObject* object = static_cast<btCollisionObject*>(m_Object);
    // A Bullet body's origin is its centre of mass, so the actor's pose is multiplied by the mass
    // pose on the way in; ActorFrame serves the way back.
    const btTransform t = ToBt(pose) * ToBt(m_MassPose);
    if (m_Dynamic)
        static_cast<btRigidBody*>(object)->setCenterOfMassTransform(t);
    else
        object->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms. Setting both makes this a jump that gives no speed.
    object->setInterpolationWorldTransform(t);
    SceneImpl& scene = m_Scene->impl();
    scene.world.updateSingleAabb(object);
    scene.SyncTriggers(*this);
}

Vector3f Actor::getLinearVelocity() const
{
    return m_Dynamic ? FromBt(static_cast<btRigidBody*>(m_Object)->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Actor::setLinearVelocity(const Vector3f& velocity)
{
    if (m_Dynamic && IsFinite(velocity))
    {
        static_cast<btRigidBody*>(m_Object)->setLinearVelocity(ToBt(velocity));
        // A sleeping body is not integrated, so a new velocity would have no effect until
        // something else woke it.
        wakeUp();
    }
}

Vector3f Actor::getAngularVelocity() const
{
    return m_Dynamic ? FromBt(static_cast<btRigidBody*>(m_Object)->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Actor::setAngularVelocity(const Vector3f& velocity)
{
    if (m_Dynamic && IsFinite(velocity))
    {
        static_cast<btRigidBody*>(m_Object)->setAngularVelocity(ToBt(velocity));
        wakeUp();
    }
}

bool Actor::isSleeping() const
{
    return m_Dynamic && static_cast<btCollisionObject*>(m_Object)->getActivationState() == ISLAND_SLEEPING;
}

void Actor::wakeUp()
{
    if (m_Dynamic)
        static_cast<btCollisionObject*>(m_Object)->activate(true);
}

// ---- Scene ----

Scene::~Scene()
{
    delete m_Impl;
}

void Scene::setGravity(const Vector3f& gravity)
{
    if (IsFinite(gravity))
        m_Impl->world.setGravity(ToBt(gravity));
}

Vector3f Scene::getGravity() const
{
    return FromBt(m_Impl->world.getGravity());
}

void Scene::setTiming(float maxTimestep, int maxIterations)
{
    m_Impl->maxTimestep = maxTimestep;
    m_Impl->maxIterations = maxIterations;
}

// Everything in the description is checked before anything is allocated, so a null result leaves
// the scene unchanged. The actor is added to the world without shapes, which then join one by one
// through createShape.
Actor* Scene::createActor(const ActorDesc& desc)
{
    if (!IsFinitePose(desc.globalPose) || desc.shapeCount < 0 || (desc.shapeCount > 0 && desc.shapes == nullptr))
        return nullptr;
    for (int i = 0; i < desc.shapeCount; ++i)
        if (!desc.shapes[i].IsValid() || (desc.dynamic && desc.shapes[i].type == kShapeTriangleMesh))
            return nullptr;
    SceneImpl& scene = *m_Impl;
    Actor* actor = new Actor();
    actor->m_Scene = this;
    actor->m_Group = desc.group;
    actor->userData = desc.userData;
    btCompoundShape* compound = new btCompoundShape(false);
    actor->m_Compound = compound;
    const btTransform t = ToBt(desc.globalPose);
    btCollisionObject* object;
    // A body description makes the actor dynamic even when desc.dynamic is false.
    const bool dynamic = desc.dynamic || desc.body != nullptr;
    actor->m_Dynamic = dynamic;
    if (dynamic)
    {
        actor->m_Mass = desc.body != nullptr ? desc.body->mass : desc.mass;
        // A missing, negative or non-finite mass becomes 1, because Bullet treats a body of mass 0
        // as static.
        if (!(actor->m_Mass > 0.0f) || !std::isfinite(actor->m_Mass))
            actor->m_Mass = 1.0f;
        // There is no motion state, so the transform is set directly below. The unit inertia is a
        // starting value, and emptyShape serves until the first solid shape arrives.
        btRigidBody::btRigidBodyConstructionInfo info(actor->m_Mass, nullptr, &scene.emptyShape,
                                                      btVector3(1, 1, 1));
        btRigidBody* body = new btRigidBody(info);
        body->setCenterOfMassTransform(t);
        scene.ApplyBodyParameters(*body);
        // A body born kinematic joins the world as one: switching it later means leaving and joining
        // again, which rebuilds its broadphase proxy and its pairs twice per body.
        if (desc.body != nullptr && (desc.body->flags & kBodyKinematic) != 0)
        {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        object = body;
    }
    else
    {
        object = new btCollisionObject();
        object->setCollisionShape(&scene.emptyShape);
        object->setWorldTransform(t);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Pointer and index must be set before the object is added to the world, since the overlap
    // filter uses them to find the actor.
    object->setUserPointer(actor);
    object->setUserIndex(kBodyObject);
    object->setInterpolationWorldTransform(t);
    actor->m_Object = object;
    if (dynamic)
        scene.world.addRigidBody(static_cast<btRigidBody*>(object));
    else
        scene.world.addCollisionObject(object);
    scene.actors.push_back(actor);
    if (desc.body != nullptr)
        actor->ApplyBodyDesc(*desc.body);
    for (int i = 0; i < desc.shapeCount; ++i)
        actor->createShape(desc.shapes[i]);
    // A body description that names its mass keeps it and its inertia; otherwise the shapes give them.
    if (dynamic && desc.shapeCount > 0 && (desc.body == nullptr || !(desc.body->mass > 0.0f)))
        actor->updateMassFromShapes(desc.density, desc.body != nullptr ? 0.0f : actor->m_Mass);
    return actor;
}

void Scene::releaseActor(Actor& actor)
{
    SceneImpl& scene = *m_Impl;
    auto it = std::find(scene.actors.begin(), scene.actors.end(), &actor);
    if (it == scene.actors.end())
        return;
    // Walking backwards by index stays valid while releaseJoint erases entries from the same
    // vector. Joints have to go first, as their constraints refer to the body deleted below.
    for (size_t i = scene.joints.size(); i-- > 0;)
        if (scene.joints[i]->m_Actors[0] == &actor || scene.joints[i]->m_Actors[1] == &actor)
            releaseJoint(*scene.joints[i]);
    while (!actor.m_Shapes.empty())
        actor.releaseShape(*actor.m_Shapes.back());
    scene.Forget(actor);
    btCollisionObject* object = static_cast<btCollisionObject*>(actor.m_Object);
    if (actor.m_Dynamic)
        scene.world.removeRigidBody(static_cast<btRigidBody*>(object));
    else
        scene.world.removeCollisionObject(object);
    // The object has left the world by now, and it goes before the compound that it may still use
    // as its collision shape.
    delete object;
    delete static_cast<btCompoundShape*>(actor.m_Compound);
    scene.actors.erase(std::find(scene.actors.begin(), scene.actors.end(), &actor));
    delete &actor;
}

int Scene::getNbActors() const
{
    return static_cast<int>(m_Impl->actors.size());
}

// Takes the first free slot, so the index of a released material is used again: with slots 0 to 2
// and 1 released, the next material gets 1. The index given to the material must match its slot,
// as releaseMaterial checks.
Material* Scene::createMaterial(const MaterialDesc& desc)
{
    std::vector<Material*>& materials = m_Impl->materials;
    size_t index = 0;
    while (index < materials.size() && materials[index] != nullptr)
        ++index;
    Material* material = new Material(static_cast<int>(index));
    material->loadFromDesc(desc);
    if (index == materials.size())
        materials.push_back(material);
    else
        materials[index] = material;
    return material;
}

void Scene::releaseMaterial(Material& material)
{
    std::vector<Material*>& materials = m_Impl->materials;
    const int index = material.getIndex();
    // The default material stays.
    if (index <= 0 || index >= static_cast<int>(materials.size()) || materials[index] != &material)
        return;
    // The slot is emptied and not erased, because shapes refer to materials by index and erasing
    // would shift those behind it.
    materials[index] = nullptr;
    delete &material;
}

Material* Scene::getMaterialFromIndex(int index) const
{
    const std::vector<Material*>& materials = m_Impl->materials;
    if (index < 0 || index >= static_cast<int>(materials.size()))
        return nullptr;
    return materials[index];
}

int Scene::getNbMaterials() const
{
    int count = 0;
    for (Material* material : m_Impl->materials)
        count += material != nullptr ? 1 : 0;
    return count;
}

void Scene::setGroupCollisionFlag(int group1, int group2, bool collide)
{
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
        return;
    uint32_t* rows = m_Impl->groupCollision;
    const uint32_t before0 = rows[group1], before1 = rows[group2];
    if (collide)
    {
        // Both rows are written so that the table stays symmetric, which GroupsCollide and
        // getGroupCollisionFlag count on when they read one side.
        rows[group1] |= 1u << group2;
        rows[group2] |= 1u << group1;
    }
    else
    {
        rows[group1] &= ~(1u << group2);
        rows[group2] &= ~(1u << group1);
    }
    // Pairs found under the old rule go; the broadphase finds the allowed ones again.
    if (rows[group1] != before0 || rows[group2] != before1)
        for (Actor* actor : m_Impl->actors)
            m_Impl->RefreshActor(*actor);
}

bool Scene::getGroupCollisionFlag(int group1, int group2) const
{
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
        return false;
    return (m_Impl->groupCollision[group1] & (1u << group2)) != 0;
}

void Scene::setActorGroupPairFlags(int group1, int group2, uint32_t flags)
{
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
        return;
    // Stored both ways round, so the order of the two groups does not matter to a reader.
    m_Impl->pairFlags[group1][group2] = flags;
    m_Impl->pairFlags[group2][group1] = flags;
}

uint32_t Scene::getActorGroupPairFlags(int group1, int group2) const
{
    if (group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
        return 0;
    return m_Impl->pairFlags[group1][group2];
}

void Scene::setUserTriggerReport(TriggerReport* report)
{
    m_Impl->triggerReport = report;
}

TriggerReport* Scene::getUserTriggerReport() const
{
    return m_Impl->triggerReport;
}

void Scene::setUserContactReport(ContactReport* report)
{
    m_Impl->contactReport = report;
}

ContactReport* Scene::getUserContactReport() const
{
    return m_Impl->contactReport;
}

void Scene::setUserNotify(JointReport* report)
{
    m_Impl->jointReport = report;
}

JointReport* Scene::getUserNotify() const
{
    return m_Impl->jointReport;
}

// Kinematic targets are applied before the step so that the step carries them out. Results are
// held back until fetchResults, and a step of 0 leaves none to fetch.
void Scene::simulate(float dt)
{
    if (!std::isfinite(dt) || dt < 0.0f)
        return;
    ApplyKinematicTargets(*m_Impl);
    // With a maximum of 0 substeps Bullet advances by exactly dt in one variable step and does not
    // split it into fixed ones.
    m_Impl->world.stepSimulation(dt, 0);
    // PreTick placed the triggers where the bodies stood before the step; this brings them to
    // where the bodies ended up.
    for (Actor* actor : m_Impl->actors)
        if (actor->isDynamic())
            m_Impl->SyncTriggers(*actor);
    m_Impl->lastStep = dt;
    m_Impl->pendingResults = dt > 0.0f;
}

void Scene::fetchResults()
{
    if (!m_Impl->pendingResults)
        return;
    // Cleared before the reports run, so each step is reported once and a nested or repeated call
    // returns at once.
    m_Impl->pendingResults = false;
    m_Impl->ScanReports();
    m_Impl->CheckJoints();
}

void Scene::flushCaches()
{
    m_Impl->world.updateAabbs();
}

Joint* Scene::createJoint(Actor* a, Actor* b, const Vector3f& anchor, float breakImpulse)
{
    // An infinite break impulse passes, since only NaN is refused.
    if (a == nullptr || !IsFinite(anchor) || std::isnan(breakImpulse))
        return nullptr;
    // The first actor has to be the dynamic one, so a static first actor changes places with b. If
    // b is null or static as well, the check below gives up.
    if (!a->isDynamic())
        std::swap(a, b);
    if (a == nullptr || !a->isDynamic())
        return nullptr;
    btRigidBody* bodyA = static_cast<btRigidBody*>(a->m_Object);
    // The pivot is in the frame of the centre of mass, which is why the body's own transform is
    // used and not ActorFrame. For an unrotated body at x 4 and an anchor at x 5, the pivot is x
    // 1.
    const btVector3 pivotA = bodyA->getWorldTransform().invXform(ToBt(anchor));
    btTypedConstraint* constraint;
    if (b != nullptr && b->isDynamic())
    {
        btRigidBody* bodyB = static_cast<btRigidBody*>(b->m_Object);
        constraint = new btPoint2PointConstraint(*bodyA, *bodyB, pivotA, bodyB->getWorldTransform().invXform(ToBt(anchor)));
    }
    else
    {
        // With a null or static partner the body is pinned to the fixed world point of the anchor.
        // A static partner is still recorded in the joint, so releasing that actor releases the
        // joint too.
        constraint = new btPoint2PointConstraint(*bodyA, pivotA);
    }
    constraint->setBreakingImpulseThreshold(breakImpulse);
    constraint->enableFeedback(true);
    // Passing false leaves collisions between the two linked bodies enabled.
    m_Impl->world.addConstraint(constraint, false);
    Joint* joint = new Joint();
    joint->m_Actors[0] = a;
    joint->m_Actors[1] = b;
    joint->m_BreakImpulse = breakImpulse;
    joint->m_Constraint = constraint;
    m_Impl->joints.push_back(joint);
    return joint;
}

void Scene::releaseJoint(Joint& joint)
{
    std::vector<Joint*>& joints = m_Impl->joints;
    auto it = std::find(joints.begin(), joints.end(), &joint);
    if (it == joints.end())
        return;
    joints.erase(it);
    btTypedConstraint* constraint = static_cast<btTypedConstraint*>(joint.m_Constraint);
    // The world holds a plain pointer to the constraint, so it must let go before the delete.
    m_Impl->world.removeConstraint(constraint);
    delete constraint;
    delete &joint;
}

int Scene::getNbJoints() const
{
    return static_cast<int>(m_Impl->joints.size());
}
} // namespace physkit
