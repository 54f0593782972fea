using System;
using System.Collections;
using System.Collections.Generic;

namespace HalvoEngine
{
    // One state object per control id for the whole run. New objects come from registered factories, so no
    // reflection is needed on the device; types without one fall back to their parameterless constructor.
    internal static class GUIControlStateCache
    {
        static readonly Hashtable s_States = new Hashtable();
        static readonly Dictionary<Type, Func<object>> s_Factories = new Dictionary<Type, Func<object>>();

        internal static void RegisterFactory(Type type, Func<object> factory)
        {
            s_Factories[type] = factory;
        }

        internal static object GetOrCreate(Type type, int controlID)
        {
            object stored = s_States[controlID];
            if (stored != null && stored.GetType() == type)
                return stored;
            object created = Create(type);
            s_States[controlID] = created;
            return created;
        }

        internal static object Find(Type type, int controlID)
        {
            object stored = s_States[controlID];
            return stored != null && type.IsInstanceOfType(stored) ? stored : null;
        }

        static object Create(Type type)
        {
            Func<object> factory;
            if (s_Factories.TryGetValue(type, out factory))
                return factory();
            return Activator.CreateInstance(type);
        }
    }
}
