using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Engine
{
    // GetComponentInChildren: the object before its children, each child's subtree before the next,
    // inactive objects' own components skipped.
    public static class ComponentSearch
    {
        static GameObject Child(string name, GameObject parent, bool withCamera)
        {
            GameObject child = withCamera ? new GameObject(name, typeof(Camera)) : new GameObject(name);
            child.transform.parent = parent.transform;
            return child;
        }

        static Component CameraOf(GameObject gameObject)
        {
            return gameObject.GetComponent(typeof(Camera));
        }

        [Case]
        static void TheObjectComesBeforeItsChildren()
        {
            var root = new GameObject("root", typeof(Camera));
            Child("child", root, true);
            Check.That(root.GetComponentInChildren(typeof(Camera)) == CameraOf(root), "the root's own camera");
            Check.That(root.GetComponentInChildren<Camera>() == CameraOf(root), "the generic form");
            Object.DestroyImmediate(root);
        }

        [Case]
        static void TheFirstChildsSubtreeWinsOverAShallowerMatch()
        {
            var root = new GameObject("root");
            GameObject first = Child("first", root, false);
            GameObject deep = Child("deep", first, true);
            Child("second", root, true);
            Check.That(root.GetComponentInChildren(typeof(Camera)) == CameraOf(deep),
                       "the match two levels down in the first child");
            Check.That(root.transform.GetComponentInChildren(typeof(Camera)) == CameraOf(deep),
                       "the component's forwarder");
            Object.DestroyImmediate(root);
        }

        [Case]
        static void InactiveObjectsAreSkipped()
        {
            var root = new GameObject("root");
            GameObject hidden = Child("hidden", root, true);
            GameObject hiddenChild = Child("hidden child", hidden, true);
            GameObject shown = Child("shown", root, true);
            hidden.SetActive(false);
            Check.That(root.GetComponentInChildren(typeof(Camera)) == CameraOf(shown),
                       "the active second child's camera");
            Check.Null(hidden.GetComponentInChildren(typeof(Camera)), "a search from the inactive object");
            Check.NotNull(CameraOf(hiddenChild), "the skipped camera exists");
            shown.SetActive(false);
            Check.Null(root.GetComponentInChildren(typeof(Camera)), "every match inactive");
            Object.DestroyImmediate(root);
        }

        [Case]
        static void NoMatchGivesNull()
        {
            var root = new GameObject("root");
            Child("child", root, false);
            Check.Null(root.GetComponentInChildren(typeof(Camera)), "no camera anywhere");
            Check.Null(root.GetComponentInChildren<Camera>(), "the generic form");
            Object.DestroyImmediate(root);
        }
    }
}
