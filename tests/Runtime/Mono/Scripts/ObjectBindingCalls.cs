using System;
using System.Collections.Generic;
using System.Reflection;
using HalvoEngine;

namespace HalvoTests
{
    // Calls of the engine's Object, Component and GameObject members as scripts make them. Each answers
    // what the member returned, or the exception it raised.
    public static class ObjectCalls
    {
        // A property or parameterless method of the target by name (a static one of GameObject when the
        // target is null), for tables of cases.
        public static object Member(object target, string name)
        {
            try
            {
                Type type = target != null ? target.GetType() : typeof(GameObject);
                PropertyInfo property = type.GetProperty(name);
                if (property != null)
                    return property.GetValue(target, null);
                return type.GetMethod(name, Type.EmptyTypes).Invoke(target, null);
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        // The four ways a script compares: ==, !=, the conversion to bool and Equals, as "1010".
        public static string Compare(HalvoEngine.Object a, object b)
        {
            HalvoEngine.Object other = b as HalvoEngine.Object;
            bool exists = a;
            bool equals = ReferenceEquals(a, null) ? ReferenceEquals(b, null) : a.Equals(b);
            return (a == other ? "1" : "0") + (a != other ? "1" : "0") + (exists ? "1" : "0") + (equals ? "1" : "0");
        }

        public static object GetName(HalvoEngine.Object o)
        {
            try { return o.name; } catch (Exception e) { return e; }
        }

        // Reads O's name twice, then 100 times more: "same" when the second read handed out the first's
        // string ("new" otherwise), the bytes the 100 reads allocated, and the text: "same 0 Pot".
        public static string NameReadAgain(HalvoEngine.Object o)
        {
            string first = o.name;
            string read = o.name;
            string verdict = ReferenceEquals(first, read) ? "same " : "new ";
            // The counter's own first call is not the reads'.
            GC.GetAllocatedBytesForCurrentThread();
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 100; ++i)
                read = o.name;
            long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
            return verdict + bytes + " " + read;
        }

        // Reads A's name, then B's: "same" when B's read handed out A's string ("new" otherwise), and B's text.
        public static string NameOfTheNext(HalvoEngine.Object a, HalvoEngine.Object b)
        {
            string first = a.name;
            string next = b.name;
            return (ReferenceEquals(first, next) ? "same " : "new ") + next;
        }

        // A's name, B's, then A's again, comma-separated.
        public static string NamesInTurn(HalvoEngine.Object a, HalvoEngine.Object b)
        {
            return a.name + "," + b.name + "," + a.name;
        }

        public static object SetName(HalvoEngine.Object o, string name)
        {
            try { o.name = name; return null; } catch (Exception e) { return e; }
        }

        public static object Text(HalvoEngine.Object o)
        {
            try { return o.ToString(); } catch (Exception e) { return e; }
        }

        public static object Clone(HalvoEngine.Object o)
        {
            try { return HalvoEngine.Object.Instantiate(o); } catch (Exception e) { return e; }
        }

        public static object CloneAt(HalvoEngine.Object o, float x, float y, float z)
        {
            try { return HalvoEngine.Object.Instantiate(o, new Vector3(x, y, z), new Quaternion(0, 0, 1, 0)); }
            catch (Exception e) { return e; }
        }

        public static object FindAll(Type type)
        {
            try { return HalvoEngine.Object.FindObjectsOfType(type); } catch (Exception e) { return e; }
        }

        public static object FindOne(Type type)
        {
            try { return HalvoEngine.Object.FindObjectOfType(type); } catch (Exception e) { return e; }
        }

        public static object Destroy(HalvoEngine.Object o, float delay)
        {
            try { HalvoEngine.Object.Destroy(o, delay); return null; } catch (Exception e) { return e; }
        }

        public static object DestroyNow(HalvoEngine.Object o)
        {
            try { HalvoEngine.Object.DestroyImmediate(o); return null; } catch (Exception e) { return e; }
        }

        public static object Keep(HalvoEngine.Object o)
        {
            try { HalvoEngine.Object.DontDestroyOnLoad(o); return null; } catch (Exception e) { return e; }
        }

        public static object GetComponent(object target, Type type)
        {
            try
            {
                Component component = target as Component;
                return component != null ? component.GetComponent(type) : ((GameObject)target).GetComponent(type);
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static object GetComponentNamed(object target, string name)
        {
            try
            {
                Component component = target as Component;
                return component != null ? component.GetComponent(name) : ((GameObject)target).GetComponent(name);
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static object GetComponents(object target, Type type)
        {
            try
            {
                Component component = target as Component;
                return component != null ? component.GetComponents(type) : ((GameObject)target).GetComponents(type);
            }
            catch (Exception e)
            {
                return e;
            }
        }

        // GetComponents<T>(List<T>) of the type on a game object or a component, into a list that held stale
        // entries; the list as an array of the type.
        public static object ListedComponents(object target, Type type)
        {
            try
            {
                MethodInfo listed =
                    typeof(ObjectCalls).GetMethod("ListedOwn", BindingFlags.NonPublic | BindingFlags.Static);
                return listed.MakeGenericMethod(type).Invoke(null, new object[] { target });
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        static Array ListedOwn<T>(object target) where T : Component
        {
            var results = new List<T> { null, null };
            Component component = target as Component;
            if (component != null)
                component.GetComponents<T>(results);
            else
                ((GameObject)target).GetComponents<T>(results);
            return results.ToArray();
        }

        public static object GenericComponents(GameObject o)
        {
            try { return o.GetComponents<Collider>(); } catch (Exception e) { return e; }
        }

        public static object GenericComponent(Component c)
        {
            try { return c.GetComponent<RecorderBase>(); } catch (Exception e) { return e; }
        }

        public static object InChildren(GameObject o, Type type, bool includeInactive)
        {
            try { return o.GetComponentsInChildren(type, includeInactive); } catch (Exception e) { return e; }
        }

        // The list form of the same search, of the type's elements, into a list that first holds KEPT stale
        // entries and then a search over another object's children; the list as an array of the type.
        public static object ListedInChildren(GameObject o, Type type, bool includeInactive, int kept, GameObject other)
        {
            try
            {
                MethodInfo listed =
                    typeof(ObjectCalls).GetMethod("Listed", BindingFlags.NonPublic | BindingFlags.Static);
                return listed.MakeGenericMethod(type).Invoke(null, new object[] { o, includeInactive, kept, other });
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        static Array Listed<T>(GameObject o, bool includeInactive, int kept, GameObject other) where T : Component
        {
            var results = new List<T>();
            for (int i = 0; i < kept; ++i)
                results.Add(null);
            if (other != null)
                other.GetComponentsInChildren<T>(true, results);
            o.GetComponentsInChildren<T>(includeInactive, results);
            return results.ToArray();
        }

        public static object ListedIntoNothing(GameObject o)
        {
            try { o.GetComponentsInChildren<Camera>(false, null); return null; } catch (Exception e) { return e; }
        }

        public static object TypedInChildren(GameObject o)
        {
            try { return o.GetComponentsInChildren<RecorderBase>(true); } catch (Exception e) { return e; }
        }

        public static object FirstInChildren(GameObject o, Type type)
        {
            try { return o.GetComponentInChildren(type); } catch (Exception e) { return e; }
        }

        public static object Add(GameObject o, string className)
        {
            try { return o.AddComponent(className); } catch (Exception e) { return e; }
        }

        public static object AddType(GameObject o, Type type)
        {
            try { return o.AddComponent(type); } catch (Exception e) { return e; }
        }

        public static object Create(string name, bool withComponents)
        {
            try
            {
                if (withComponents)
                    return new GameObject(name, typeof(BoxCollider), typeof(Transform), typeof(Camera));
                return name != null ? new GameObject(name) : new GameObject();
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static object Primitive(int type)
        {
            try { return GameObject.CreatePrimitive((PrimitiveType)type); } catch (Exception e) { return e; }
        }

        public static object Find(string path)
        {
            try { return GameObject.Find(path); } catch (Exception e) { return e; }
        }

        public static object FindWithTag(string tag)
        {
            try { return GameObject.FindWithTag(tag); } catch (Exception e) { return e; }
        }

        public static object FindAllWithTag(string tag)
        {
            try { return GameObject.FindGameObjectsWithTag(tag); } catch (Exception e) { return e; }
        }

        public static object GetTag(GameObject o)
        {
            try { return o.tag; } catch (Exception e) { return e; }
        }

        public static object SetTag(GameObject o, string tag)
        {
            try { o.tag = tag; return null; } catch (Exception e) { return e; }
        }

        public static object CompareTag(GameObject o, string tag)
        {
            try { return o.CompareTag(tag); } catch (Exception e) { return e; }
        }

        public static object SetLayer(GameObject o, int layer)
        {
            try { o.layer = layer; return o.layer; } catch (Exception e) { return e; }
        }

        // own, in hierarchy, active: as "101".
        public static object Activity(GameObject o)
        {
            try { return (o.activeSelf ? "1" : "0") + (o.activeInHierarchy ? "1" : "0") + (o.active ? "1" : "0"); }
            catch (Exception e) { return e; }
        }

        public static object Activate(GameObject o, int how, bool state)
        {
            try
            {
                if (how == 0)
                    o.SetActive(state);
                else if (how == 1)
                    o.active = state;
                else
                    o.SetActiveRecursively(state);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static object Static(GameObject o)
        {
            try
            {
                o.isStatic = true;
                return (o.isStatic ? "1" : "0") + (o.isStaticBatchable ? "1" : "0");
            }
            catch (Exception e)
            {
                return e;
            }
        }

        // how: 0 SendMessage, 1 SendMessageUpwards, 2 BroadcastMessage, 3 the component's SendMessage.
        public static object Send(HalvoEngine.Object target, int how, string method, object value)
        {
            try
            {
                if (how == 3)
                    ((Component)target).SendMessage(method, value, SendMessageOptions.ReceiverRequired);
                else if (how == 0)
                    ((GameObject)target).SendMessage(method, value);
                else if (how == 1)
                    ((GameObject)target).SendMessageUpwards(method, value, SendMessageOptions.ReceiverOptional);
                else
                    ((GameObject)target).BroadcastMessage(method, value);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static object Animate(GameObject o, int how)
        {
            try
            {
                if (how == 0)
                    o.SampleAnimation(null, 0.5f);
                else if (how == 1)
                    o.PlayAnimation(null);
                else
                    o.StopAnimation();
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }
    }

    // A message receiver that names the game object it runs on.
    public class MessageTaker : MonoBehaviour
    {
        public void Hear(object value) { Journal.Add(gameObject.name + ":" + value); }
    }
}
