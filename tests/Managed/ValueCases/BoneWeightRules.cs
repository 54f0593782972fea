using System.Runtime.InteropServices;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Values
{
    public static class BoneWeightRules
    {
        static readonly float[] weights = { 0.75F, 1e-06F };

        static BoneWeight Make(float weight0, int boneIndex0)
        {
            var w = new BoneWeight();
            w.weight0 = weight0;
            w.boneIndex0 = boneIndex0;
            return w;
        }

        [Case]
        static void PropertiesOverTheFields()
        {
            BoneWeight w = Make(weights[0], 3);
            Check.Equal(0.75F, w.weight0, "weight0");
            Check.Equal(3, w.boneIndex0, "boneIndex0");
            Check.Equal(0F, w.weight1 + w.weight2 + w.weight3, "the other weights");
            Check.Equal(0, w.boneIndex1 | w.boneIndex2 | w.boneIndex3, "the other indices");
            Check.Equal(32, Marshal.SizeOf(typeof(BoneWeight)), "four floats then four ints");
        }

        // The weights sit before the indices, as in the engine's per-vertex record.
        [Case]
        static void WeightsComeFirstInMemory()
        {
            System.IntPtr block = Marshal.AllocHGlobal(32);
            try
            {
                Marshal.StructureToPtr(Make(weights[0], 3), block, false);
                var first = new float[1];
                Marshal.Copy(block, first, 0, 1);
                Check.Equal(0.75F, first[0], "first word");
                Check.Equal(3, Marshal.ReadInt32(block, 16), "fifth word");
            }
            finally
            {
                Marshal.FreeHGlobal(block);
            }
        }

        [Case]
        static void EqualsIsExact()
        {
            BoneWeight a = Make(weights[0], 3);
            Check.That(a.Equals(Make(0.75F, 3)), "the same fields are Equals");
            Check.Equal(a.GetHashCode(), Make(0.75F, 3).GetHashCode(), "and hash alike");
            Check.That(!a.Equals(Make(weights[0] + weights[1], 3)), "weights 1e-06 apart are not Equals");
            Check.That(!a.Equals(Make(weights[0], 4)), "other indices are not Equals");
            Check.That(!a.Equals(new Vector4(0.75F, 0F, 0F, 0F)), "a Vector4 is not Equals");
        }
    }
}
