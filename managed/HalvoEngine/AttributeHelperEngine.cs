using System;
using System.Collections.Generic;

namespace HalvoEngine
{
    // Reads a script class's attributes for the engine, which calls these by name.
    public sealed class AttributeHelperEngine
    {
        // A class's attributes never change while the program runs, and the engine asks at every add of a
        // script and, for each script beside it, at every destroy of a component: each class is read once.
        // The engine only reads the answer.
        static readonly Dictionary<Type, Type[]> s_Required = new Dictionary<Type, Type[]>();

        public static Type[] GetRequiredComponents(Type klass)
        {
            if (klass == null)
                return null;
            lock (s_Required)
            {
                Type[] known;
                if (s_Required.TryGetValue(klass, out known))
                    return known;
                known = ReadRequiredComponents(klass);
                s_Required.Add(klass, known);
                return known;
            }
        }

        static Type[] ReadRequiredComponents(Type klass)
        {
            List<Type> list = null;
            for (Type c = klass; c != null && c != typeof(MonoBehaviour); c = c.BaseType)
            {
                object[] attrs = c.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                foreach (object o in attrs)
                {
                    RequiredComponentsAttribute a = (RequiredComponentsAttribute)o;
                    // A direct script with a single attribute keeps all three slots, nulls included.
                    if (list == null && attrs.Length == 1 && c.BaseType == typeof(MonoBehaviour))
                        return new Type[] { a.firstType, a.secondType, a.thirdType };
                    if (list == null)
                        list = new List<Type>();
                    if (a.firstType != null)
                        list.Add(a.firstType);
                    if (a.secondType != null)
                        list.Add(a.secondType);
                    if (a.thirdType != null)
                        list.Add(a.thirdType);
                }
            }
            if (list == null)
                return null;
            return list.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (Type c = klass; c != null && c != typeof(MonoBehaviour); c = c.BaseType)
            {
                if (c.GetCustomAttributes(typeof(EditorScriptAttribute), false).Length != 0)
                    return true;
            }
            return false;
        }
    }
}
