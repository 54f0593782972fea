using System;
using System.Collections.Generic;
using System.Reflection;
using HalvoEngine;

// The content tool's entry points: it checks the builders against the scene list, runs the resources
// builders, then each scene's builder under its holder.
public static class ContentRunner
{
    static Dictionary<string, Type> s_Scenes;
    static bool s_Probe;
    static List<Type> s_Resources;

    public static string[] SceneList()
    {
        return GameNames.Scenes.List;
    }

    // Every scene of the list has one builder and every builder names a scene of the list; the first
    // fault ends the build, naming the scene.
    public static void CheckBuilders(bool probe)
    {
        s_Probe = probe;
        s_Scenes = new Dictionary<string, Type>();
        s_Resources = new List<Type>();
        Type[] types = typeof(ContentRunner).Assembly.GetTypes();
        Array.Sort(types, (a, b) => string.CompareOrdinal(a.FullName, b.FullName));
        foreach (Type type in types)
        {
            if (type.IsDefined(typeof(ContentResourcesAttribute), false))
            {
                CheckBuilderClass(type, "resources");
                s_Resources.Add(type);
            }
            object[] attributes = type.GetCustomAttributes(typeof(ContentSceneAttribute), false);
            if (attributes.Length == 0)
                continue;
            string name = ((ContentSceneAttribute)attributes[0]).Name;
            CheckBuilderClass(type, name);
            if (GameNames.Scenes.IndexOf(name) < 0)
                throw new ContentBuildException("the builder " + type.Name + " is for the scene \"" + name +
                                                "\", which is not in the scene list");
            if (s_Scenes.ContainsKey(name))
                throw new ContentBuildException("the scene \"" + name + "\" has two builders: " + s_Scenes[name].Name +
                                                " and " + type.Name);
            s_Scenes[name] = type;
        }
        foreach (string name in GameNames.Scenes.List)
            if (!s_Scenes.ContainsKey(name))
                throw new ContentBuildException("the scene \"" + name + "\" has no builder");
    }

    static void CheckBuilderClass(Type type, string name)
    {
        if (!typeof(ContentBuilder).IsAssignableFrom(type) || type.IsAbstract)
            throw new ContentBuildException("the builder " + type.Name + " of \"" + name + "\" is no ContentBuilder");
    }

    // The resources build: the shared assets first, then every resources builder. Answers the holder.
    public static GameObject BuildResources()
    {
        SceneBuild build = new SceneBuild("resources", -1);
        ContentAssets.Make();
        foreach (Type type in s_Resources)
            ((ContentBuilder)Activator.CreateInstance(type)).Build(build);
        build.SettleQuadMaterials();
        ContentFieldCheck.CheckHierarchy("the resources", build.Holder);
        return build.Holder;
    }

    // One scene's build; answers its holder, whose children are the scene's roots.
    public static GameObject BuildScene(string name)
    {
        SceneBuild build = new SceneBuild(name, GameNames.Scenes.IndexOf(name));
        ((ContentBuilder)Activator.CreateInstance(s_Scenes[name])).Build(build);
        build.SettleQuadMaterials();
        if (s_Probe && build.Index == 0)
            ContentProbeSetup.Build(build);
        ContentFieldCheck.CheckHierarchy(name, build.Holder);
        return build.Holder;
    }

    // The names of the behaviour's serialized fields that hold the target (directly or in an array or
    // list), joined by ", "; for the build's refusal of a reference nothing writes.
    public static string FieldsPointingAt(object behaviour, object target)
    {
        List<string> names = new List<string>();
        for (Type type = behaviour.GetType(); type != null && type != typeof(MonoBehaviour); type = type.BaseType)
        {
            FieldInfo[] fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                                BindingFlags.DeclaredOnly);
            foreach (FieldInfo field in fields)
            {
                object value = field.GetValue(behaviour);
                if (Holds(value, target))
                    names.Add(field.Name);
            }
        }
        return string.Join(", ", names.ToArray());
    }

    static bool Holds(object value, object target)
    {
        if (value == null)
            return false;
        if (ReferenceEquals(value, target))
            return true;
        System.Collections.IEnumerable items = value as System.Collections.IEnumerable;
        if (items == null || value is string)
            return false;
        foreach (object item in items)
            if (ReferenceEquals(item, target))
                return true;
        return false;
    }
}
