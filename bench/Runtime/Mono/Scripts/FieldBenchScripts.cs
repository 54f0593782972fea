using System.Collections.Generic;
using HalvoEngine;

// Script classes whose fields the field-transfer benchmark moves.
namespace HalvoBench
{
#pragma warning disable 414
    public class MixedFields : MonoBehaviour
    {
        public int f0 = 0;
        public float f1 = 1.5f;
        public bool f2 = true;
        public string f3 = "name3";
        public Vector3 f4 = new Vector3(4, 1, 2);
        public Color f5 = new Color(0.5f, 0.25f, 1, 1);
        public byte f6 = 7;
        public Rect f7 = new Rect(1, 2, 3, 4);
        public double f8 = 8.25;
        public Quaternion f9 = new Quaternion(0, 0, 0, 1);
        public int f10 = 10;
        public float f11 = 11.5f;
        public bool f12 = true;
        public string f13 = "name13";
        public Vector3 f14 = new Vector3(14, 1, 2);
        public Color f15 = new Color(0.5f, 0.25f, 1, 1);
        public byte f16 = 7;
        public Rect f17 = new Rect(1, 2, 3, 4);
        public double f18 = 18.25;
        public Quaternion f19 = new Quaternion(0, 0, 0, 1);
        public int f20 = 20;
        public float f21 = 21.5f;
        public bool f22 = true;
        public string f23 = "name23";
        public Vector3 f24 = new Vector3(24, 1, 2);
        public Color f25 = new Color(0.5f, 0.25f, 1, 1);
        public byte f26 = 7;
        public Rect f27 = new Rect(1, 2, 3, 4);
        public double f28 = 28.25;
        public Quaternion f29 = new Quaternion(0, 0, 0, 1);
        public int f30 = 30;
        public float f31 = 31.5f;
        public bool f32 = true;
        public string f33 = "name33";
        public Vector3 f34 = new Vector3(34, 1, 2);
        public Color f35 = new Color(0.5f, 0.25f, 1, 1);
        public byte f36 = 7;
        public Rect f37 = new Rect(1, 2, 3, 4);
        public double f38 = 38.25;
        public Quaternion f39 = new Quaternion(0, 0, 0, 1);
        public int f40 = 40;
        public float f41 = 41.5f;
        public bool f42 = true;
        public string f43 = "name43";
        public Vector3 f44 = new Vector3(44, 1, 2);
        public Color f45 = new Color(0.5f, 0.25f, 1, 1);
        public byte f46 = 7;
        public Rect f47 = new Rect(1, 2, 3, 4);
        public double f48 = 48.25;
        public Quaternion f49 = new Quaternion(0, 0, 0, 1);
    }

    public class FloatArrayField : MonoBehaviour
    {
        public float[] values = new float[10000];

        public FloatArrayField()
        {
            for (int i = 0; i < values.Length; ++i)
                values[i] = i * 0.5f;
        }
    }
#pragma warning restore 414
}
