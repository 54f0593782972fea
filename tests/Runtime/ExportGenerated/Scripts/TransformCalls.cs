using System;
using HalvoEngine;

namespace HalvoBindingTests
{
    // Scripts' uses of the engine's Transform, through its public members.
    public static class TransformCalls
    {
        public static Vector3 Position(Transform t) { return t.position; }
        public static void SetPosition(Transform t, Vector3 v) { t.position = v; }
        public static Vector3 LocalPosition(Transform t) { return t.localPosition; }
        public static Vector3 LocalScale(Transform t) { return t.localScale; }
        public static void SetLocalScale(Transform t, Vector3 v) { t.localScale = v; }
        public static Vector3 LossyScale(Transform t) { return t.lossyScale; }
        public static Vector3 LocalEulerAngles(Transform t) { return t.localEulerAngles; }
        public static void SetLocalEulerAngles(Transform t, Vector3 v) { t.localEulerAngles = v; }
        public static Vector3 EulerAngles(Transform t) { return t.eulerAngles; }
        public static Quaternion Rotation(Transform t) { return t.rotation; }
        public static void SetRotation(Transform t, Quaternion q) { t.rotation = q; }
        public static Quaternion LocalRotation(Transform t) { return t.localRotation; }
        public static void SetLocalRotation(Transform t, Quaternion q) { t.localRotation = q; }
        public static Matrix4x4 LocalToWorld(Transform t) { return t.localToWorldMatrix; }
        public static Matrix4x4 WorldToLocal(Transform t) { return t.worldToLocalMatrix; }

        public static Vector3 TransformPoint(Transform t, Vector3 p) { return t.TransformPoint(p); }
        public static Vector3 InverseTransformPoint(Transform t, Vector3 p) { return t.InverseTransformPoint(p); }
        public static Vector3 TransformDirection(Transform t, Vector3 d) { return t.TransformDirection(d); }
        public static Vector3 InverseTransformDirection(Transform t, Vector3 d) { return t.InverseTransformDirection(d); }

        public static void RotateAroundLocal(Transform t, Vector3 axis, float radians) { t.RotateAroundLocal(axis, radians); }
        public static void RotateAround(Transform t, Vector3 axis, float radians) { t.RotateAround(axis, radians); }
        public static void Orbit(Transform t, Vector3 point, Vector3 axis, float degrees) { t.RotateAround(point, axis, degrees); }
        public static void LookAt(Transform t, Vector3 target) { t.LookAt(target); }
        public static void Translate(Transform t, Vector3 v, int space) { t.Translate(v, (TransformSpace)space); }
        public static void TranslateRelative(Transform t, Vector3 v, Transform relativeTo) { t.Translate(v, relativeTo); }
        public static void Rotate(Transform t, Vector3 euler) { t.Rotate(euler); }

        public static Transform Parent(Transform t) { return t.parent; }
        public static void SetParent(Transform t, Transform parent) { t.parent = parent; }
        public static Transform Root(Transform t) { return t.root; }
        public static int[] ChildCounts(Transform t) { return new int[] { t.childCount, t.GetChildCount() }; }
        public static Transform Find(Transform t, string path) { return t.Find(path); }
        public static bool IsChildOf(Transform t, Transform parent) { return t.IsChildOf(parent); }
        public static void DetachChildren(Transform t) { t.DetachChildren(); }

        // The child, or the engine's message when the index is refused.
        public static object ChildOrMessage(Transform t, int index)
        {
            try
            {
                return t.GetChild(index);
            }
            catch (HalvoException e)
            {
                return e.Message;
            }
        }

        // The children as the enumerator yields them.
        public static Transform[] Children(Transform t)
        {
            var found = new System.Collections.Generic.List<Transform>();
            foreach (Transform child in t)
                found.Add(child);
            return found.ToArray();
        }

        // The exception's class name, or "" when the call goes through.
        public static string IsChildOfRaises(Transform t, Transform parent)
        {
            try
            {
                t.IsChildOf(parent);
                return "";
            }
            catch (Exception e)
            {
                return e.GetType().FullName;
            }
        }
    }
}
