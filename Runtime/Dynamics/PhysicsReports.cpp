// The kit's report objects (recording only) and the manager's dispatch of what they recorded.

#include "Runtime/Dynamics/PhysicsReports.h"

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentPointer.h"

namespace
{
// Records what the physics kit reports during a step and later turns those records into messages
// to components. The three report classes append to vectors owned by the manager and send nothing
// themselves. InstallReports binds fresh report objects to the scene, and RemoveReports detaches
// and deletes them. DispatchReports then drains the lists in a fixed order: triggers, contacts,
// joint breaks. The report objects hold references to the manager's vectors, so they must be taken
// off the scene before those vectors go away.
class TriggerMessage : public physkit::TriggerReport
{
public:
    explicit TriggerMessage(std::vector<TriggerRecord>& records) : m_Records(records) {}
    void onTrigger(physkit::Shape& trigger, physkit::Shape& other, int status) override
    {
        m_Records.push_back(
            {status, static_cast<Collider*>(trigger.userData), static_cast<Collider*>(other.userData)});
    }

private:
    std::vector<TriggerRecord>& m_Records;
};

class ContactMessage : public physkit::ContactReport
{
public:
    explicit ContactMessage(std::vector<Collision>& records) : m_Records(records) {}
    void onContactNotify(const physkit::ContactPair& pair, uint32_t events) override
    {
        Collision record;
        record.events = static_cast<int>(events);
        for (int i = 0; i < 2; ++i)
        {
            // An actor without user data leaves a null body here, and the dispatch then falls back
            // to the collider. Only the actor's first shape supplies that collider; the colliders
            // of the individual points are recorded separately below.
            physkit::Actor* actor = pair.actors[i];
            record.rigidbody[i] = static_cast<Halvo::Component*>(actor->userData);
            record.collider[i] =
                actor->getNbShapes() > 0 ? static_cast<Collider*>(actor->getShapes()[0]->userData) : nullptr;
        }
        record.normalForce = pair.sumNormalForce;
        record.frictionForce = pair.sumFrictionForce;
        // Actor 0's velocity minus actor 1's: 3 and 1 along an axis give 2.
        // Collision::GetRelativeVelocity flips the sign for side 0, so each side sees the other's
        // velocity minus its own.
        record.relativeVelocity = pair.actors[0]->getLinearVelocity() - pair.actors[1]->getLinearVelocity();
        record.points.reserve(static_cast<size_t>(pair.pointCount));
        for (int i = 0; i < pair.pointCount; ++i)
        {
            const physkit::ContactPoint& point = pair.points[i];
            ContactPointRecord entry;
            entry.collider[0] = point.shape0 != nullptr ? static_cast<Collider*>(point.shape0->userData) : nullptr;
            entry.collider[1] = point.shape1 != nullptr ? static_cast<Collider*>(point.shape1->userData) : nullptr;
            entry.point = point.point;
            entry.normal = point.normal;
            record.points.push_back(entry);
        }
        m_Records.push_back(std::move(record));
    }

private:
    std::vector<Collision>& m_Records;
};

class BrokenJointMessage : public physkit::JointReport
{
public:
    explicit BrokenJointMessage(std::vector<BrokenJointRecord>& records) : m_Records(records) {}
    bool onJointBreak(float impulse, physkit::Joint& joint) override
    {
        // The joint's user data is its component's instance id; the component forgets the kit joint.
        const InstanceID id = static_cast<InstanceID>(reinterpret_cast<intptr_t>(joint.userData));
        joint.userData = nullptr;
        m_Records.push_back({impulse, id});
        return true;
    }

private:
    std::vector<BrokenJointRecord>& m_Records;
};

// Drops the message when there is no target, as for a contact side that has neither a body nor a
// collider.
void SendTo(Halvo::Component* target, const MessageIdentifier& message, MessageData& data)
{
    if (target != nullptr)
        target->SendMessage(message, data);
}

void SendCollider(Halvo::Component* target, const MessageIdentifier& message, Collider* argument)
{
    MessageData data;
    data.SetObject(argument, CLASS_Collider);
    SendTo(target, message, data);
}
} // namespace

void PhysicsManager::InstallReports()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // The scene owns no report object by itself, so the previous three are deleted here before
    // their pointers are overwritten.
    RemoveReports();
    scene->setUserTriggerReport(new TriggerMessage(m_TriggerRecords));
    scene->setUserContactReport(new ContactMessage(m_ContactRecords));
    scene->setUserNotify(new BrokenJointMessage(m_BrokenJoints));
}

void PhysicsManager::RemoveReports()
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    physkit::TriggerReport* trigger = scene->getUserTriggerReport();
    // Each report is detached before it is deleted, so the scene never holds a pointer to a freed
    // object. Deleting null is harmless when none was installed.
    scene->setUserTriggerReport(nullptr);
    delete trigger;
    physkit::ContactReport* contact = scene->getUserContactReport();
    scene->setUserContactReport(nullptr);
    delete contact;
    physkit::JointReport* notify = scene->getUserNotify();
    scene->setUserNotify(nullptr);
    delete notify;
}

void PhysicsManager::DispatchReports()
{
    // Triggers. A handler may record more (it cannot: no step runs here), but iterate by index anyway.
    for (size_t i = 0; i < m_TriggerRecords.size(); ++i)
    {
        // Copied by value, so growth of the list during a send cannot invalidate it.
        const TriggerRecord record = m_TriggerRecords[i];
        // Status 2 picks exit and 1 picks enter; any other value, such as 4, falls through to
        // stay.
        const MessageIdentifier& message =
            record.status == 2 ? kTriggerExit : (record.status == 1 ? kTriggerEnter : kTriggerStay);
        Collider* a = record.trigger;
        Collider* b = record.other;
        if (a == nullptr || b == nullptr)
            continue;
        Halvo::Component* ra = a->GetAttachedRigidbody();
        Halvo::Component* rb = b->GetAttachedRigidbody();
        SendCollider(a, message, b);
        // The other side is addressed through its body when it has one, otherwise through the
        // collider itself.
        SendCollider(rb != nullptr ? rb : static_cast<Halvo::Component*>(b), message, a);
        // With the body on a different game object, the send above went to the body, so a collider
        // that is itself a trigger gets its own message.
        if (rb != nullptr && rb->GetGameObjectPtr() != b->GetGameObjectPtr() && b->GetIsTrigger())
            SendCollider(b, message, a);
        // The trigger's body is told only when it sits on another game object; on the same one,
        // the first send already addressed that object.
        if (ra != nullptr && ra->GetGameObjectPtr() != a->GetGameObjectPtr())
            SendCollider(ra, message, b);
    }
    m_TriggerRecords.clear();

    static const int kBits[3] = {2, 4, 8};
    const MessageIdentifier* messages[3] = {&kCollisionEnter, &kCollisionExit, &kCollisionStay};
    for (size_t i = 0; i < m_ContactRecords.size(); ++i)
    {
        Collision& record = m_ContactRecords[i];
        // Events are a bit mask, so one record can yield several messages: 10 is 2 + 8, which
        // sends enter to both sides and then stay to both.
        for (int bit = 0; bit < 3; ++bit)
        {
            if ((record.events & kBits[bit]) == 0)
                continue;
            // The message carries the record's address, not a copy, so the record must stay in
            // place until both sides have been sent to.
            MessageData data(ParameterTypeCollision, reinterpret_cast<intptr_t>(&record), 0);
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Set before each send, because the receiver's view of "other" and the signs of
                // velocity and normals are derived from it.
                record.side = side;
                Halvo::Component* target = record.rigidbody[side] != nullptr
                                               ? record.rigidbody[side]
                                               : static_cast<Halvo::Component*>(record.collider[side]);
                SendTo(target, *messages[bit], data);
            }
        }
    }
    m_ContactRecords.clear();

    for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
    {
        const BrokenJointRecord record = m_BrokenJoints[i];
        // Resolved from the instance id rather than a stored pointer, so a joint component
        // destroyed since the break comes back as null.
        Halvo::Component* joint = PPtr<Halvo::Component>(record.joint).Get();
        Halvo::GameObject* gameObject = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr && gameObject->IsActive())
        {
            MessageData data;
            data.SetFloat(record.impulse);
            gameObject->SendMessageToComponents(kJointBreak, data);
        }
        // Looked up again because a handler of the break message may have destroyed the joint.
        joint = PPtr<Halvo::Component>(record.joint).Get();
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The caller forbids immediate destruction during the dispatch; the ban is lifted for
            // this one call and restored right after, so later handlers still run under it.
            SetDestroyImmediateForbidden(false);
            DestroyObjectChecked(joint);
            SetDestroyImmediateForbidden(true);
        }
    }
    m_BrokenJoints.clear();
}
