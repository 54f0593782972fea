using System;
using HalvoEngine;

namespace HalvoTests
{
    // Asks the physics world what the native test set up and writes the answers into the journal.
    public class PhysicsProbe : MonoBehaviour
    {
        static string F(float value) { return value.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture); }

        void Start()
        {
            RaycastHit hit;
            bool found = Physics.Raycast(Vector3.zero, new Vector3(0F, 0F, 10F), out hit, 5F, -5);
            Journal.Add("long " + found + " " + F(hit.distance) + " " + (found ? hit.collider.gameObject.name : "-") +
                        " body " + (hit.rigidbody == null));
            found = Physics.Raycast(Vector3.zero, Vector3.zero, out hit, 5F, -5);
            Journal.Add("zero " + found + " " + (hit.collider == null));
            Journal.Add("test " + Physics.Raycast(Vector3.zero, new Vector3(0F, 0F, 1F), 5F, -5) + " " +
                        Physics.Raycast(new Ray(Vector3.zero, new Vector3(0F, 0F, 1F)), 3F));
            found = Physics.Raycast(new Ray(new Vector3(10F, 0F, 0F), new Vector3(0F, 0F, 1F)), out hit);
            Journal.Add("layer2 " + found + " " + Physics.OverlapSphere(new Vector3(10F, 0F, 5F), 0.1F).Length);
            Collider[] none = Physics.OverlapSphere(new Vector3(0F, 100F, 0F), 1F);
            Journal.Add("empty " + (none != null) + " " + (none != null ? none.Length : -1));
            found = Physics.Raycast(new Ray(Vector3.zero, new Vector3(0F, 0F, 1F)), out hit, float.PositiveInfinity, -1);
            Collider target = hit.collider;
            RaycastHit own;
            bool ownFound = target.Raycast(new Ray(Vector3.zero, new Vector3(0F, 0F, 1F)), out own, 100F);
            Journal.Add("own " + ownFound + " " + object.ReferenceEquals(own.collider, target));
            Journal.Add("line " + Physics.Linecast(Vector3.one, Vector3.one, out hit, -1) + " " +
                        Physics.Linecast(Vector3.zero, new Vector3(0F, 0F, 10F), out hit, -1) + " " + F(hit.point.z));
            Physics.gravity = new Vector3(0F, -2F, 0F);
            Journal.Add("gravity " + F(Physics.gravity.y));
            BoxCollider box = target as BoxCollider;
            box.extents = new Vector3(1F, 2F, 3F);
            Journal.Add("size " + F(box.size.x) + " " + F(box.size.y) + " " + F(box.size.z));
            Journal.Add("bounds " + F(box.bounds.extents.z));
            box.isTrigger = true;
            box.enabled = false;
            Journal.Add("disabled " + Physics.Raycast(Vector3.zero, new Vector3(0F, 0F, 1F), 100F, 1));
            CapsuleCollider capsule = GameObject.Find("Capsule").GetComponent<CapsuleCollider>();
            capsule.height = 3F;
            capsule.radius = 0.25F;
            Journal.Add("capsule " + F(capsule.height) + " " + F(capsule.radius));
        }
    }

    // A collision handler without a parameter: writes the bytes allocated since the previous handler of its
    // kind ended (the engine's work between the two calls).
    public class QuietCollisionJournal : MonoBehaviour
    {
        static long last = -1;

        void OnCollisionEnter()
        {
            long now = System.GC.GetAllocatedBytesForCurrentThread();
            Journal.Add(gameObject.name + ".Enter" + (last < 0 ? "" : " " + (now - last)));
            last = System.GC.GetAllocatedBytesForCurrentThread();
        }
    }

    // Writes what its collision messages say about the other side.
    public class CollisionJournal : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision)
        {
            ContactPoint[] contacts = collision.contacts;
            Journal.Add(gameObject.name + ".Enter " + collision.collider.gameObject.name + " " +
                        collision.gameObject.name + " " + contacts.Length + " " +
                        contacts[0].normal.x.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                        (collision.rigidbody == null));
        }

        void OnTriggerEnter(Collider other)
        {
            Journal.Add(gameObject.name + ".Trigger " + other.gameObject.name);
        }
    }
}
