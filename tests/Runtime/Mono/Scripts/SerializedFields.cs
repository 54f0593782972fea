using System;
using System.Collections.Generic;
using HalvoEngine;

// Field layouts whose stored form the field serialization tests pin down.
namespace HalvoTests
{
#pragma warning disable 169, 414, 649 // fields are read and written by the engine only
    public class FieldsIntPrivateFloat : MonoBehaviour
    {
        public int count = 7;
        float hidden = 2.0f;
    }

    public class FieldsIntSerializedFloat : MonoBehaviour
    {
        public int count = 7;
        [SerializeField] float hidden = 2.0f;
    }

    public class FieldsBoolInt : MonoBehaviour
    {
        public bool flag = true;
        public int value = 0x01020304;
    }

    public class FieldsNullString : MonoBehaviour
    {
        public string text;
    }

    public struct PlainStruct
    {
        public int value;
    }

    public class NotSerializable
    {
        public int value;
    }

    // A serializable class's field of its own type is left out (a behaviour's own type is a reference).
    [Serializable]
    public class SelfLinked
    {
        public int value = 13;
        public SelfLinked next;
    }

    public class FieldsSkipped : MonoBehaviour
    {
        public SelfLinked linked;
        public Action callback;
        public long big = 5;
        public PlainStruct custom;
        public NotSerializable plain;
        public static int shared = 3;
        public readonly int fixedValue = 4;
        [NonSerialized] public int transientValue = 6;
        protected int guarded = 8;
        internal int assemblyOnly = 10;
        public int kept = 9;
    }

    public class PlainScriptBase : MonoBehaviour
    {
        int baseHidden = 5;
        public int baseShown = 6;
    }

    [SerializePrivateVariables]
    public class PrivateOnTop : PlainScriptBase
    {
        int own = 4;
    }

    [SerializePrivateVariables]
    public class PrivateBase : MonoBehaviour
    {
        int basePrivate = 1;
    }

    public class PrivateDerived : PrivateBase
    {
        int derivedPrivate = 2;
        public int derivedPublic = 3;
    }

    public enum ByteEnum : byte { First, Second }
    public enum IntEnum { First, Second, Third }
    public enum ShortEnum : short { First }

    public class FieldsEnums : MonoBehaviour
    {
        public ByteEnum small = ByteEnum.Second;
        public IntEnum large = IntEnum.Third;
        public ShortEnum unsupported;
        public int after = 11;
    }

    public class FieldsValues : MonoBehaviour
    {
        public Vector3 position = new Vector3(1, 2, 3);
        public Color32 tint = new Color32(1, 2, 3, 4);
        public LayerMask mask;
        public Matrix4x4 matrix;
        public double precise = 0.5;
        public byte small = 7;
        public string label = "h\u00e9";
        public Rect area = new Rect(1, 2, 3, 4);
        public Bounds box;
        public Quaternion turn;
        public Color colour;
        public Vector2 flat;
        public Vector4 wide;

        public FieldsValues()
        {
            for (int i = 0; i < 16; ++i)
                matrix[i] = i;
            mask.value = 0x55;
        }
    }

    // Runs of plain values between strings, with bytes and bools off and on word boundaries.
    public class FieldsRuns : MonoBehaviour
    {
        public bool on = true;
        public byte b1 = 0x11;
        public int i1 = 0x01020304;
        public bool off;
        public Vector3 v = new Vector3(1, 2, 3);
        public string name = "abc";
        public byte b2 = 0x22;
        public byte b3 = 0x33;
        public string empty = "";
        public string none;
        public double d = 2.5;
        public Color c = new Color(0.25f, 0.5f, 0.75f, 1);
        public bool last = true;
        public string longer = "a text of some length";
        public Rect r = new Rect(5, 6, 7, 8);
    }

    // Values back to back in memory and stream: spans of 76, 40, 16 and 8 bytes around a byte and a bool.
    public class FieldsSpans : MonoBehaviour
    {
        public Vector4 a = new Vector4(1, 2, 3, 4);
        public Quaternion b = new Quaternion(5, 6, 7, 8);
        public Rect c = new Rect(9, 10, 11, 12);
        public Color d = new Color(13, 14, 15, 16);
        public Vector3 e = new Vector3(17, 18, 19);
        public byte f = 0x44;
        public Vector2 g = new Vector2(20, 21);
        public Vector4 h = new Vector4(22, 23, 24, 25);
        public Vector4 i = new Vector4(26, 27, 28, 29);
        public bool j = true;
        public int k = 30;
        public float l = 31;
        public string s = "x";
        public Vector3 m = new Vector3(32, 33, 34);
        public float n = 35;
    }

    // Bytes and bools whose padding holds fields left out of the stream, and ones whose padding is free.
    public class FieldsPaddingNeighbours : MonoBehaviour
    {
        public int a = 1;
        public byte b = 0x12;
        byte hidden = 0x34;
        public bool c = true;
        [System.NonSerialized] public bool hiddenFlag = true;
        public float d = 2;
        public byte e = 0x56;
        public int f = 3;
        public bool g = true;
        public Vector3 h = new Vector3(4, 5, 6);
        public byte last = 0x78;
    }

    public class FieldsReferences : MonoBehaviour
    {
        public GameObject owner;
        public Transform place;
    }

    public class FieldsObjects : MonoBehaviour
    {
        public AnimationCurve curve;
        public Gradient gradient;
        public Inner inner;
        public int after = 3;
    }

    // Stored forms the reader steps over: the fields after them must read from their own bytes.
    public class FieldsGradientBetween : MonoBehaviour
    {
        public int before = 5;
        public Gradient gradient;
        public int after = 9;
    }

    public class FieldsCurveBetween : MonoBehaviour
    {
        public int before = 5;
        public AnimationCurve curve;
        public int after = 9;
    }

    [Serializable]
    public class Inner
    {
        public int value = 12;
        public string name = "in";
    }

    [Serializable] public class Level1 { public int v = 1; public Level2 next; public int after = 101; }
    [Serializable] public class Level2 { public int v = 2; public Level3 next; public int after = 102; }
    [Serializable] public class Level3 { public int v = 3; public Level4 next; public int after = 103; }
    [Serializable] public class Level4 { public int v = 4; public Level5 next; public int after = 104; }
    [Serializable] public class Level5 { public int v = 5; public Level6 next; public int after = 105; }
    [Serializable] public class Level6 { public int v = 6; public Level7 next; public int after = 106; }
    [Serializable] public class Level7 { public int v = 7; public Level8 next; public int after = 107; }
    [Serializable] public class Level8 { public int v = 8; public Level9 next; public int after = 108; }
    [Serializable] public class Level9 { public int v = 9; public Level10 next; public int after = 109; }
    [Serializable] public class Level10 { public int v = 10; public int after = 110; }

    public class DepthChain : MonoBehaviour
    {
        public Level1 first;
        public int tail = 99;
    }
#pragma warning restore 169, 414, 649
}

namespace HalvoTests
{
    public class StyleFields : MonoBehaviour
    {
        public GUIStyle style;
        public RectOffset offset;
        public int after = 1;
    }
}
