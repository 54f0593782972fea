using System;
using System.Collections.Generic;
using HalvoEngine;

// Array and list fields whose stored form the field serialization tests pin down.
namespace HalvoTests
{
#pragma warning disable 169, 414, 649 // fields are read and written by the engine only
    public class ArrayNullInts : MonoBehaviour
    {
        public int[] values;
    }

    public class ListOfFloats : MonoBehaviour
    {
        public List<float> values = new List<float>(8);

        public ListOfFloats()
        {
            values.Add(1);
            values.Add(2);
            values.Add(3);
        }
    }

    public class PlainArrayLengths : MonoBehaviour
    {
        public float[] floats = new float[] { 1, 2, 3 };
        public Vector3[] points = new Vector3[] { new Vector3(1, 2, 3), new Vector3(4, 5, 6) };
        public Matrix4x4[] frames = new Matrix4x4[1];
        public List<int> counts = new List<int>(2);

        public PlainArrayLengths()
        {
            for (int i = 0; i < 16; ++i)
                frames[0][i] = i;
            counts.Add(7);
            counts.Add(8);
        }
    }

    public class TreeReplayBase : MonoBehaviour
    {
        public int baseValue = 1;
    }

    // Every kind whose type tree is recorded once and appended again, under a base class.
    public class TreeReplayFields : TreeReplayBase
    {
        public bool flag = true;
        public string label = "replay";
        public Vector3 point = new Vector3(1, 2, 3);
        public float[] weights = new float[] { 1, 2 };
        public byte[] raw = new byte[] { 3 };
        public Matrix4x4 frame;
        public GameObject owner;
        public double precise = 0.5;
    }

    // The other assembly's class of this name holds other fields.
    public class ReshapedFields : MonoBehaviour
    {
        public int count = 7;
        public bool flag = true;
    }

    public class ListNullStrings : MonoBehaviour
    {
        public List<string> names;
    }

    public class ArrayOfBools : MonoBehaviour
    {
        public bool[] flags = new bool[] { true, false, true, false, true };
    }

    public class ArraysLeftOut : MonoBehaviour
    {
        public double[] precise = new double[] { 1 };
        public Bounds[] boxes = new Bounds[1];
        public int[][] nested = new int[][] { new int[] { 1 } };
        public Dictionary<int, int> map;
        public int kept = 5;
    }

    public class ArrayShortEnums : MonoBehaviour
    {
        public ShortEnum[] values = new ShortEnum[2];
        public int kept = 6;
    }

    public class ArrayMixed : MonoBehaviour
    {
        public string[] names = new string[] { "ab", null };
        public Vector2[] points = new Vector2[] { new Vector2(1, 2) };
        public byte[] raw = new byte[] { 9 };
        public ByteEnum[] small = new ByteEnum[] { ByteEnum.Second };
        public IntEnum[] large = new IntEnum[] { IntEnum.Third };
        public Color32[] tints = new Color32[] { new Color32(1, 2, 3, 4) };
    }

    // Strings where a copy meets them (a field, array elements, a nested object's, a nested array's) and an
    // empty array the copy keeps.
    public class CopiedStrings : MonoBehaviour
    {
        public string label = "label";
        public string[] names = new string[] { "first", "second" };
        public string[] none = new string[0];
        public Inner inner = new Inner();
        public Inner[] inners = new Inner[] { new Inner() };
    }

    public class ArrayOfInner : MonoBehaviour
    {
        public Inner[] items = new Inner[] { new Inner(), null };
    }

    public class ArrayOfReferences : MonoBehaviour
    {
        public GameObject[] owners;
    }
#pragma warning restore 169, 414, 649
}

namespace HalvoTests
{
    public class ArrayOfStyleRecords : MonoBehaviour
    {
        public RectOffset[] offsets = new RectOffset[2];
        public GUIStyle[] styles = new GUIStyle[1];
        public int after = 2;
    }
}
