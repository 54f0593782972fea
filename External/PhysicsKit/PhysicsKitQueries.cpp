// Scene queries and the reports the kit makes after each step.

#include <algorithm>
#include <cmath>
#include <map>

#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
// Answers ray and box queries on a scene's Bullet world, and turns the state left by a step into
// contact, trigger and joint reports. Queries let Bullet find candidate objects, then callbacks
// resolve them to kit shapes and apply the group and type rules to each shape. ScanReports
// compares the touching pairs with lastContacts and lastTriggers from the previous scan to tell
// beginnings from continuations and endings, so both lists must stay sorted between scans.
// CheckJoints reports constraints that Bullet has disabled. The baseline functions at the end call
// Bullet directly, without the kit's filters or reports.
bool ShapeRaycastable(const Shape* shape, uint32_t groupMask)
{
    return shape != nullptr && (groupMask & (1u << shape->getGroup())) != 0 &&
           !shape->getFlag(kShapeDisableRaycasting);
}

// Bullet's closest-hit search with the per-shape group and raycasting rules.
struct ShapeRayCallback : public btCollisionWorld::ClosestRayResultCallback
{
    ShapeRayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool any)
        : ClosestRayResultCallback(from, to), groupMask(mask), anyHit(any)
    {
    }

    // A coarse test on the whole object: it passes if one of its shapes is in the mask.
    // addSingleResult must still check the shape that was really hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return (SceneImpl::ObjectGroups(object) & groupMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Without shape info the object has a single shape, so child 0 is used, and part -1 says
        // the index is not a mesh triangle.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        const int part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_shapePart : -1;
        Shape* candidate = SceneImpl::ShapeAt(result.m_collisionObject, child, part);
        // Handing back the current fraction unchanged leaves the search as it was, so a refused
        // shape does not hide what lies behind it.
        if (!ShapeRaycastable(candidate, groupMask))
            return m_closestHitFraction;
        // Bullet passes on only hits no farther than the current closest, so the latest accepted
        // shape is the nearest so far and may replace the one before.
        shape = candidate;
        // A triangle of a mesh names itself; other shapes have no face.
        faceID = part >= 0 ? child : 0;
        const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        // Any hit ends the search.
        if (anyHit)
            m_closestHitFraction = 0.0f;
        // This is the fraction from the base class, taken before the any-hit case set the member
        // to 0; that 0 is what Bullet's broadphase walk checks in order to stop.
        return fraction;
    }

    uint32_t groupMask;
    bool anyHit;
    Shape* shape = nullptr;
    int faceID = 0;
};

// shapesType is a bit set, so a caller can ask for static and dynamic shapes together.
bool ShapeWanted(const Shape* shape, int shapesType, uint32_t groupMask)
{
    if ((groupMask & (1u << shape->getGroup())) == 0)
        return false;
    const int kind = shape->getActor().isDynamic() ? kDynamicShapes : kStaticShapes;
    return (shapesType & kind) != 0;
}

// Boxes that only touch count as meeting: 0 to 1 and 1 to 2 on an axis overlap at 1.
bool BoxesMeet(const Vector3f& min0, const Vector3f& max0, const Vector3f& min1, const Vector3f& max1)
{
    return min0.x <= max1.x && min1.x <= max0.x && min0.y <= max1.y && min1.y <= max0.y && min0.z <= max1.z &&
           min1.z <= max0.z;
}

// Receives whole objects from the broadphase and narrows them to single shapes. Results go to
// outList without a limit when it is given, otherwise to out, which must have room for maxShapes
// entries.
struct BoundsCollector : public btBroadphaseAabbCallback
{
    BoundsCollector(const Vector3f& lo, const Vector3f& hi, int type, uint32_t mask, int limit, Shape** result,
                    std::vector<Shape*>* list)
        : min(lo), max(hi), shapesType(type), groupMask(mask), maxShapes(limit), out(result), outList(list)
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (outList == nullptr && count >= maxShapes)
            return false;
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A trigger object stands for one shape, while an actor's body stands for all its other
        // shapes.
        if (SceneImpl::IsTriggerObject(object))
        {
            Consider(static_cast<Shape*>(object->getUserPointer()));
            return true;
        }
        const Actor* actor = static_cast<const Actor*>(object->getUserPointer());
        for (int i = 0; i < actor->getNbShapes(); ++i)
        {
            Shape* shape = actor->getShapes()[i];
            // Trigger shapes have their own broadphase object, so taking them here as well would
            // list them twice.
            if (shape->getBackend() != nullptr && !shape->getFlag(kShapeTrigger))
                Consider(shape);
        }
        return true;
    }

    void Consider(Shape* shape)
    {
        // Repeated from process because one actor can bring several shapes: with room for one
        // more, its second match would be written past the end of out.
        if (outList == nullptr && count >= maxShapes)
            return;
        if (!ShapeWanted(shape, shapesType, groupMask))
            return;
        Vector3f lo, hi;
        // The broadphase box covers the whole object, so a shape at one end of a long actor may be
        // far from the query box and needs its own test.
        shape->getWorldBounds(lo, hi);
        if (!BoxesMeet(lo, hi, min, max))
            return;
        if (outList != nullptr)
            outList->push_back(shape);
        else
            out[count] = shape;
        ++count;
    }

    Vector3f min, max;
    int shapesType;
    uint32_t groupMask;
    int maxShapes;
    Shape** out;
    std::vector<Shape*>* outList;
    int count = 0;
};

// The ray's ends in Bullet's terms, clipped to the world; false for a ray that cannot hit anything.
bool StartRay(const SceneImpl& scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
              uint32_t groupMask, btVector3& from, btVector3& unit, btVector3& to, float& reach)
{
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance > 0.0f) || groupMask == 0)
        return false;
    from = ToBt(origin);
    unit = ToBt(direction);
    // A reach of 0 means the ray meets no object's bounds, and the ray test is skipped altogether.
    // The direction is not normalised here, so callers must pass a unit vector for distances to be
    // in world units.
    reach = scene.ClipRay(from, unit, maxDistance);
    if (!(reach > 0.0f))
        return false;
    to = from + unit * reach;
    return true;
}

} // namespace

bool Scene::raycastClosestShape(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                uint32_t groupMask, RaycastHit& hit) const
{
    btVector3 from, unit, to;
    float reach = 0.0f;
    if (!StartRay(*m_Impl, origin, direction, maxDistance, groupMask, from, unit, to, reach))
        return false;
    ShapeRayCallback callback(from, to, groupMask, false);
    m_Impl->world.rayTest(from, to, callback);
    if (callback.shape == nullptr || !callback.hasHit())
        return false;
    hit.shape = callback.shape;
    // Bullet's fraction runs along the clipped ray, so it scales by reach and not by maxDistance:
    // a fraction of 0.25 with a reach of 40 is a distance of 10.
    hit.distance = callback.m_closestHitFraction * reach;
    // The caller's limit is checked again on the final distance. The hit structure has been partly
    // written by now, so its contents mean something only when the result is true.
    if (hit.distance > maxDistance)
        return false;
    hit.point = FromBt(from + unit * hit.distance);
    hit.normal = FromBt(callback.m_hitNormalWorld.normalized());
    hit.faceID = callback.faceID;
    hit.u = hit.v = 0.0f;
    return true;
}

bool Scene::raycastAnyShape(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                            uint32_t groupMask) const
{
    btVector3 from, unit, to;
    float reach = 0.0f;
    if (!StartRay(*m_Impl, origin, direction, maxDistance, groupMask, from, unit, to, reach))
        return false;
    ShapeRayCallback callback(from, to, groupMask, true);
    m_Impl->world.rayTest(from, to, callback);
    // The shape is set only for a hit that passed the group and raycasting rules. The closest
    // fraction has been forced to 0, so no distance can be taken from this search.
    return callback.shape != nullptr;
}

int Scene::overlapAABBShapes(const Vector3f& min, const Vector3f& max, int shapesType, int maxShapes, Shape** out,
                             uint32_t groupMask) const
{
    // Equal corners are allowed and make a point query; a reversed or non-finite box finds
    // nothing.
    if (maxShapes <= 0 || out == nullptr || groupMask == 0 || !IsFinite(min) || !IsFinite(max) || min.x > max.x ||
        min.y > max.y || min.z > max.z)
        return 0;
    BoundsCollector collector(min, max, shapesType, groupMask, maxShapes, out, nullptr);
    m_Impl->broadphase.aabbTest(ToBt(min), ToBt(max), collector);
    return collector.count;
}

void Scene::overlapSphereShapes(const Vector3f& centre, float radius, int shapesType, uint32_t groupMask,
                                std::vector<Shape*>& out) const
{
    if (!IsFinite(centre) || !(radius >= 0.0f) || !std::isfinite(radius) || groupMask == 0)
        return;
    // Candidates are matched against the box of centre plus and minus radius. Results are appended
    // and out is not cleared, so a refused query leaves it as it was. The limit of 0 passed below
    // has no effect because a list is given.
    const Vector3f r(radius, radius, radius);
    BoundsCollector collector(centre - r, centre + r, shapesType, groupMask, 0, nullptr, &out);
    m_Impl->broadphase.aabbTest(ToBt(centre - r), ToBt(centre + r), collector);
}

// Works in three passes: gather the touching pairs, report contacts, report triggers. The entries
// hold manifold indices, so the dispatcher's manifolds must not be added or removed until the
// contact loop is done, which includes the time spent in callbacks.
void SceneImpl::ScanReports()
{
    // Bullet keeps contact points with a small positive gap. Those up to the skin width count as
    // touching, here and in the loops below.
    const float skin = sdk.getParameter(Sdk::kSkinWidth);
    // Turns impulses into forces: an impulse of 0.5 over a step of 1/60 is a force of 30. The 1
    // avoids a division by zero when no step length is known.
    const float dt = lastStep > 0.0f ? lastStep : 1.0f;

    // One entry per touching manifold, keyed by its actor pair; sorting groups a pair's manifolds while
    // the manifold index keeps the kit's order. Every buffer is the scene's, reused from step to step.
    std::vector<ManifoldEntry>& entries = manifoldScratch;
    std::vector<std::pair<Shape*, Shape*>>& triggersNow = triggerScratch;
    entries.clear();
    triggersNow.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() <= skin;
        if (!touching)
            continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const bool trigger0 = IsTriggerObject(o0), trigger1 = IsTriggerObject(o1);
        // Two triggers do not report each other.
        if (trigger0 && trigger1)
            continue;
        if (trigger0 || trigger1)
        {
            Shape* triggerShape = static_cast<Shape*>((trigger0 ? o0 : o1)->getUserPointer());
            const btCollisionObject* other = trigger0 ? o1 : o0;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.getDistance() > skin)
                    continue;
                // Index and part 0 belong to the manifold's body 0, so the other object's pair is
                // 1 when the trigger is body 0.
                Shape* otherShape = ShapeAt(other, trigger0 ? point.m_index1 : point.m_index0,
                                            trigger0 ? point.m_partId1 : point.m_partId0);
                // Several points can add the same pair; the trigger pass below reports it once.
                if (otherShape != nullptr)
                    triggersNow.emplace_back(triggerShape, otherShape);
            }
            continue;
        }
        Actor* a0 = ActorOf(o0);
        Actor* a1 = ActorOf(o1);
        ManifoldEntry entry;
        // Ordered by address so that a pair has one key whichever way round Bullet stored its
        // bodies.
        entry.key = a0 < a1 ? std::make_pair(a0, a1) : std::make_pair(a1, a0);
        entry.manifold = m;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const ManifoldEntry& a, const ManifoldEntry& b) {
        return a.key != b.key ? a.key < b.key : a.manifold < b.manifold;
    });

    // Pairs in the order of their first manifold.
    std::vector<PairRun>& runs = pairScratch;
    runs.clear();
    // With manifolds 0 and 2 between A and B and manifold 1 between C and D, where A's key sorts
    // first, the entries are AB0, AB2, CD1. The runs become AB with first 0 over entries 0 to 2,
    // end excluded, and CD with first 1 over 2 to 3.
    for (size_t i = 0; i < entries.size();)
    {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].key == entries[i].key)
            ++j;
        runs.push_back({entries[i].key, entries[i].manifold, i, j});
        i = j;
    }
    // Goes back from address order to manifold order, so the order of the callbacks does not
    // depend on where actors were allocated.
    std::sort(runs.begin(), runs.end(), [](const PairRun& a, const PairRun& b) { return a.first < b.first; });

    std::vector<std::pair<Actor*, Actor*>>& now = contactKeyScratch;
    now.clear();
    for (const PairRun& run : runs)
    {
        // Recorded before the flags are looked at, so a pair nobody wants reports for is still
        // known as touching on the next scan.
        now.push_back(run.key);
        const bool known = std::binary_search(lastContacts.begin(), lastContacts.end(), run.key);
        const btPersistentManifold* first = dispatcher.getManifoldByIndexInternal(run.first);
        // The first manifold decides which actor is reported as 0; the key's address order is not
        // used here.
        Actor* actors[2] = {ActorOf(first->getBody0()), ActorOf(first->getBody1())};
        // A new pair raises start and touch together, a known one touch only. The group pair's
        // flags then mask out what was not asked for, and nothing is gathered if no event is left.
        const uint32_t events = known ? static_cast<uint32_t>(kContactTouch)
                                      : static_cast<uint32_t>(kContactStartTouch | kContactTouch);
        const uint32_t flags = owner.getActorGroupPairFlags(actors[0]->getGroup(), actors[1]->getGroup());
        if ((events & flags) == 0 || contactReport == nullptr)
            continue;
        pointScratch.clear();
        btVector3 normalImpulse(0, 0, 0), frictionImpulse(0, 0, 0);
        for (size_t e = run.begin; e < run.end; ++e)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(entries[e].manifold);
            const btCollisionObject* o0 = manifold->getBody0();
            const btCollisionObject* o1 = manifold->getBody1();
            // A later manifold of the pair may hold the bodies the other way round. Its shapes and
            // normals are turned to match actors[0] and actors[1]; otherwise opposite normals
            // would cancel in the sum.
            const bool swapped = ActorOf(o0) != actors[0];
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                if (point.getDistance() > skin)
                    continue;
                // Bullet's normal points from the second object to the first.
                const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
                Shape* s0 = ShapeAt(o0, point.m_index0, point.m_partId0);
                Shape* s1 = ShapeAt(o1, point.m_index1, point.m_partId1);
                ContactPoint contact;
                contact.shape0 = swapped ? s1 : s0;
                contact.shape1 = swapped ? s0 : s1;
                // The two surfaces can be apart or overlap, so the midpoint between them is
                // reported.
                contact.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
                contact.normal = FromBt(normal);
                pointScratch.push_back(contact);
                normalImpulse += normal * point.getAppliedImpulse();
                frictionImpulse += point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                   point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            }
        }
        ContactPair pair;
        pair.actors[0] = actors[0];
        pair.actors[1] = actors[1];
        pair.sumNormalForce = FromBt(normalImpulse / dt);
        pair.sumFrictionForce = FromBt(frictionImpulse / dt);
        // The points live in a scratch buffer that the next pair overwrites, so a report must copy
        // what it wants to keep after the callback.
        pair.points = pointScratch.data();
        pair.pointCount = static_cast<int>(pointScratch.size());
        contactReport->onContactNotify(pair, events & flags);
    }
    // The keys were added in manifold order. The searches below, and those of the next scan
    // through lastContacts, need them sorted.
    std::sort(now.begin(), now.end());
    // Pairs from the last scan that are missing now have ended. No manifold is left to consult, so
    // the actors come in key order without points or forces. The keys are dereferenced, so
    // lastContacts must not hold an actor that has been deleted.
    for (const auto& key : lastContacts)
    {
        if (std::binary_search(now.begin(), now.end(), key))
            continue;
        const uint32_t flags = owner.getActorGroupPairFlags(key.first->getGroup(), key.second->getGroup());
        if ((flags & kContactEndTouch) == 0 || contactReport == nullptr)
            continue;
        ContactPair pair;
        pair.actors[0] = key.first;
        pair.actors[1] = key.second;
        pair.sumNormalForce = Vector3f(0, 0, 0);
        pair.sumFrictionForce = Vector3f(0, 0, 0);
        pair.points = nullptr;
        pair.pointCount = 0;
        contactReport->onContactNotify(pair, kContactEndTouch);
    }
    // Must follow the loop above, which still needs the old list. The old storage becomes the
    // scratch buffer of the next scan.
    lastContacts.swap(now);

    // Triggers: enter, stay, leave; the first report of a pair in the kit's order.
    std::vector<std::pair<Shape*, Shape*>>& sortedTriggers = triggerKeyScratch;
    // The sorted copy without duplicates serves for lookups, while triggersNow keeps the order of
    // discovery for the callbacks.
    sortedTriggers.assign(triggersNow.begin(), triggersNow.end());
    std::sort(sortedTriggers.begin(), sortedTriggers.end());
    sortedTriggers.erase(std::unique(sortedTriggers.begin(), sortedTriggers.end()), sortedTriggers.end());
    std::vector<uint8_t>& reported = triggerReportedScratch;
    reported.assign(sortedTriggers.size(), 0);
    for (const auto& key : triggersNow)
    {
        // Each distinct pair has one slot in the sorted list. If T2-S, T1-S, T2-S were found and
        // T1 sorts first, the slots visited are 1, 0, 1, so T2-S and T1-S are reported in that
        // order and the repeat is skipped.
        const size_t slot =
            static_cast<size_t>(std::lower_bound(sortedTriggers.begin(), sortedTriggers.end(), key) -
                                sortedTriggers.begin());
        if (reported[slot] != 0)
            continue;
        reported[slot] = 1;
        // A pair also present in the last scan is a stay, otherwise an enter. The flag consulted
        // is the trigger shape's, which is first in the pair.
        const bool stay = std::binary_search(lastTriggers.begin(), lastTriggers.end(), key);
        const uint32_t status = stay ? kTriggerStay : kTriggerEnter;
        if (key.first->getFlag(stay ? kShapeTriggerStay : kShapeTriggerEnter) && triggerReport != nullptr)
            triggerReport->onTrigger(*key.first, *key.second, static_cast<int>(status));
    }
    // Leaves come out in sorted order. Both shapes are dereferenced, so lastTriggers must not hold
    // a deleted shape.
    for (const auto& key : lastTriggers)
        if (!std::binary_search(sortedTriggers.begin(), sortedTriggers.end(), key) &&
            key.first->getFlag(kShapeTriggerLeave) && triggerReport != nullptr)
            triggerReport->onTrigger(*key.first, *key.second, kTriggerLeave);
    // Done whether or not anything was reported, so a report installed later does not take old
    // overlaps for new ones.
    lastTriggers.swap(sortedTriggers);
}

// Collects the newly broken joints first and reports them afterwards, so the joints list is not
// being walked when a callback runs or a joint is released. The reported impulse is at least the
// break limit: an applied 3 against a limit of 5 is reported as 5.
void SceneImpl::CheckJoints()
{
    std::vector<Joint*> broken;
    for (Joint* joint : joints)
    {
        const btTypedConstraint* constraint = static_cast<const btTypedConstraint*>(joint->m_Constraint);
        // Bullet disables a constraint when its impulse passes the breaking threshold. m_Broken
        // makes sure the break is handled once, although the constraint stays disabled on later
        // calls.
        if (!joint->m_Broken && !constraint->isEnabled())
        {
            joint->m_Broken = true;
            broken.push_back(joint);
        }
    }
    for (Joint* joint : broken)
    {
        // Bullet keeps the impulse of one row only: never report less than what broke the joint.
        const float impulse = std::max(
            std::fabs(static_cast<const btTypedConstraint*>(joint->m_Constraint)->getAppliedImpulse()),
            joint->m_BreakImpulse);
        // A true answer from the report asks for the joint to be released. On false, or without a
        // report, the joint stays in the scene marked as broken.
        if (jointReport != nullptr && jointReport->onJointBreak(impulse, *joint))
            owner.releaseJoint(*joint);
    }
}
} // namespace physkit

#include "External/PhysicsKit/PhysicsKitBaselines.h"

namespace physkit
{
// Uses Bullet's stock callback between two end points, so groups, raycasting flags and ray
// clipping play no part.
bool BaselineRayTestClosest(const Scene& scene, const Vector3f& from, const Vector3f& to)
{
    btCollisionWorld::ClosestRayResultCallback callback(ToBt(from), ToBt(to));
    scene.impl().world.rayTest(ToBt(from), ToBt(to), callback);
    return callback.hasHit();
}

// Tests the ray against one shape's backend and skips the broadphase, so other objects cannot
// block it.
bool BaselineRayTestSingle(const Shape& shape, const Vector3f& from, const Vector3f& to)
{
    btCollisionObject* body = static_cast<btCollisionObject*>(shape.getActor().m_Object);
    const btTransform pose = body->getWorldTransform() * ToBt(shape.getLocalPose());
    btCollisionWorld::ClosestRayResultCallback callback(ToBt(from), ToBt(to));
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), ToBt(from)),
                                    btTransform(btQuaternion::getIdentity(), ToBt(to)), body,
                                    static_cast<btCollisionShape*>(shape.getBackend()), pose, callback);
    return callback.hasHit();
}

void BaselineStepSimulation(Scene& scene, float dt)
{
    // With 0 substeps Bullet advances once by the full dt instead of splitting it into fixed
    // steps. ScanReports and CheckJoints are not called from here.
    scene.impl().world.stepSimulation(dt, 0);
}
} // namespace physkit
