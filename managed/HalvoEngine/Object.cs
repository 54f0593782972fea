using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // One managed object stands for one engine object. The engine reads and writes the two fields
    // below in place, right behind the runtime's object header, so their order and widths are fixed.
    // A managed object outlives its engine object: once that is destroyed it compares equal to null.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
#pragma warning disable 649 // written by the engine only
        internal int instanceID;
        internal IntPtr nativeObject;
#pragma warning restore 649

        // Equality of engine objects: a side without an engine object counts as null, two live sides are
        // equal when they stand for the same engine object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjects(Object lhs, Object rhs);

        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // Anything that is no engine object counts as null.
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return instanceID;
        }

        public int GetInstanceID()
        {
            return instanceID;
        }

        public static Object Instantiate(Object original)
        {
            if (ReferenceEquals(original, null))
                throw new ArgumentException("The thing you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            if (ReferenceEquals(original, null))
                throw new ArgumentException("The prefab you want to instantiate is null.");
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        // Destroys the engine object after t seconds (0 or less: behaviours go off at once, the object at
        // the end of the frame). Null and destroyed objects are ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        // Every live engine object of the type, by ascending instance id; an empty array when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }

        // Names are read far more often than they change. The last string read in an id's slot is handed
        // out again while it still spells the object's name: strings never change, so sharing one is safe,
        // and a slot two objects share only costs a new string. A new object's slot holds nothing of its
        // own, so the last name read of any object is tried too: copies of one prefab read one name in turn.
        static readonly string[] s_NamesRead = new string[1024];
        static string s_LastNameRead;

        public string name
        {
            get
            {
                int slot = instanceID & (s_NamesRead.Length - 1);
                string read = Internal_GetName(s_NamesRead[slot], s_LastNameRead);
                s_NamesRead[slot] = read;
                s_LastNameRead = read;
                return read;
            }
            set { Internal_SetName(value); }
        }

        // The name, as KEPT or else as LAST when that spells it, else as a new string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern string Internal_GetName(string kept, string last);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_SetName(string name);

        // Keeps the object when a new level is loaded. Null and destroyed objects are ignored.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        // "name (HalvoEngine.Class)", the script's class for a script behaviour; "null" without an engine object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();
    }
}
