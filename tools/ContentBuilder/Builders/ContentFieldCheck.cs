using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using HalvoEngine;

// The build refuses a value the engine would not store: a behaviour's stored field whose kind the
// script-field serialization skips, holding anything but its default, would vanish from the written scene.
// The kinds mirror the engine's field transfer: bool, byte, int, float, double, string, byte- and
// int-based enums, the engine's value types, engine objects, curves, gradients, rect offsets, styles,
// serializable classes of the game's assemblies, and one-dimensional arrays and lists of the element kinds.
public static class ContentFieldCheck
{
    const int MaxNestedDepth = 7;

    static readonly Type[] EngineValues = {
        typeof(Vector2), typeof(Vector3), typeof(Vector4), typeof(Rect), typeof(Quaternion), typeof(Matrix4x4),
        typeof(Bounds), typeof(Color), typeof(Color32), typeof(LayerMask) };

    // Every behaviour under the holder; the first skipped field with a value fails the build, named.
    public static void CheckHierarchy(string scene, GameObject holder)
    {
        foreach (MonoBehaviour behaviour in holder.GetComponentsInChildren<MonoBehaviour>(true))
            CheckObject(scene + ": " + behaviour.GetType().Name + " on \"" + behaviour.gameObject.name + "\"", behaviour,
                        behaviour.GetType(), 0);
    }

    static void CheckObject(string owner, object instance, Type type, int depth)
    {
        bool privateToo = type.IsDefined(typeof(SerializePrivateVariables), true);
        for (Type level = type; level != null && level != typeof(MonoBehaviour) && level != typeof(ScriptableObject) &&
                                level != typeof(object); level = level.BaseType)
        {
            foreach (FieldInfo field in level.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                                        BindingFlags.DeclaredOnly))
            {
                if (!IsStored(field, privateToo))
                    continue;
                object value = field.GetValue(instance);
                string name = owner + ": the field " + level.Name + "." + field.Name;
                if (!IsFieldKind(field.FieldType, type))
                {
                    if (!IsDefault(value))
                        throw new ContentBuildException(name + " is a " + field.FieldType.Name +
                                                        ", which the engine does not store");
                    continue;
                }
                if (value != null && IsNestedClass(field.FieldType) && depth < MaxNestedDepth)
                    CheckObject(name, value, field.FieldType, depth + 1);
            }
        }
    }

    static bool IsStored(FieldInfo field, bool privateToo)
    {
        if (field.IsStatic || field.IsInitOnly || field.IsLiteral || field.IsNotSerialized)
            return false;
        if (field.IsPublic || field.IsFamilyAndAssembly)
            return true;
        return privateToo || field.IsDefined(typeof(SerializeField), false);
    }

    static bool IsFieldKind(Type type, Type owner)
    {
        if (type == typeof(double))
            return true;
        if (IsElementKind(type, owner))
            return true;
        if (type == typeof(Bounds))
            return true;
        Type element = ElementOf(type);
        return element != null && IsElementKind(element, owner) && element != typeof(Bounds);
    }

    static bool IsElementKind(Type type, Type owner)
    {
        if (type == typeof(bool) || type == typeof(byte) || type == typeof(int) || type == typeof(float) ||
            type == typeof(string))
            return true;
        if (type.IsEnum)
        {
            Type underlying = Enum.GetUnderlyingType(type);
            return underlying == typeof(byte) || underlying == typeof(int);
        }
        if (Array.IndexOf(EngineValues, type) >= 0)
            return type != typeof(Bounds);
        if (typeof(HalvoEngine.Object).IsAssignableFrom(type) || type == typeof(AnimationCurve) || type == typeof(Gradient) ||
            type == typeof(RectOffset) || type == typeof(GUIStyle))
            return true;
        return IsNestedClass(type) && type != owner;
    }

    static bool IsNestedClass(Type type)
    {
        return type.IsClass && !type.IsArray && type.IsSerializable && !typeof(Delegate).IsAssignableFrom(type) &&
               type.Assembly != typeof(object).Assembly;
    }

    // The element type of a one-dimensional array or a List<T>; null for anything else.
    static Type ElementOf(Type type)
    {
        if (type.IsArray)
            return type.GetArrayRank() == 1 ? type.GetElementType() : null;
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
            return type.GetGenericArguments()[0];
        return null;
    }

    static bool IsDefault(object value)
    {
        if (value == null)
            return true;
        ICollection collection = value as ICollection;
        if (collection != null)
            return collection.Count == 0;
        Type type = value.GetType();
        return type.IsValueType && value.Equals(Activator.CreateInstance(type));
    }
}
