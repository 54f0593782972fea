using HalvoEngine;

namespace HalvoTests
{
    // Script-made data that the unused-asset collection unloads or keeps; it says what reached it.
    public class CollectedAsset : ScriptableObject
    {
        public string label;
        public int[] numbers;
        public bool destroySelfOnDisable;

        void OnDisable()
        {
            Journal.Add("OnDisable " + label);
            if (destroySelfOnDisable)
                DestroyImmediate(this);
        }

        void OnDisableINTERNAL()
        {
            Journal.Add("OnDisableINTERNAL " + label);
        }

        void OnDestroy()
        {
            Journal.Add("OnDestroy " + label);
        }
    }

    // What scripts hold: the held asset sits in a static field, a loose one is made and dropped.
    public static class AssetHolder
    {
        static CollectedAsset held;

        public static int MakeHeld(string label, bool destroySelfOnDisable)
        {
            held = Make(label, destroySelfOnDisable);
            return held.GetInstanceID();
        }

        public static int MakeLoose(string label)
        {
            return Make(label, false).GetInstanceID();
        }

        // The held asset as scripts see it: "null" once its engine object is gone.
        public static string DescribeHeld()
        {
            if (ReferenceEquals(held, null))
                return "nothing";
            if (held == null)
                return "null";
            return held.label + " " + string.Join(",", System.Array.ConvertAll(held.numbers, n => n.ToString()));
        }

        public static void Release()
        {
            held = null;
        }

        static CollectedAsset Make(string label, bool destroySelfOnDisable)
        {
            CollectedAsset asset = new CollectedAsset();
            asset.label = label;
            asset.numbers = new int[] { label.Length, 7, 42 };
            asset.destroySelfOnDisable = destroySelfOnDisable;
            return asset;
        }
    }
}
