using System;
using System.Collections.Generic;
using HalvoEngine;

// The script class the field fuzzer reads hostile bytes into: every kind of field, arrays and lists of
// them, a chain of nested classes deeper than the transfer enters, and the style records.
namespace HalvoFuzz
{
#pragma warning disable 169, 414, 649 // fields are read and written by the engine only
    public enum Small : byte { A, B }
    public enum Wide { A, B, C }
    public enum Unsupported : short { A }

    [Serializable]
    public class Node
    {
        public int value = 1;
        public string label = "node";
        public Node2 next;
        public List<int> counts = new List<int>();
    }
    [Serializable] public class Node2 { public float v = 2; public Node3 next; public string[] names; }
    [Serializable] public class Node3 { public int v = 3; public Node4 next; }
    [Serializable] public class Node4 { public int v = 4; public Node5 next; }
    [Serializable] public class Node5 { public int v = 5; public Node6 next; }
    [Serializable] public class Node6 { public int v = 6; public Node7 next; }
    [Serializable] public class Node7 { public int v = 7; public Node8 next; }
    [Serializable] public class Node8 { public int v = 8; public Node9 next; }
    [Serializable] public class Node9 { public int v = 9; public Node10 next; }
    [Serializable] public class Node10 { public int v = 10; }

    public class FuzzFields : MonoBehaviour
    {
        public bool flag = true;
        public byte small = 3;
        public int count = 4;
        public float ratio = 0.5f;
        public double precise = 0.25;
        public string text = "fuzz";
        public Small tinyEnum = Small.B;
        public Wide wideEnum = Wide.C;
        public Unsupported unsupported;
        public Vector2 flat = new Vector2(1, 2);
        public Vector3 position = new Vector3(1, 2, 3);
        public Vector4 wide = new Vector4(1, 2, 3, 4);
        public Quaternion turn = new Quaternion(0, 0, 0, 1);
        public Rect area = new Rect(1, 2, 3, 4);
        public Matrix4x4 matrix;
        public Bounds box;
        public Color colour = new Color(1, 0.5f, 0.25f, 1);
        public Color32 tint = new Color32(1, 2, 3, 4);
        public LayerMask mask;
        public GameObject owner;
        public Texture2D picture;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public GUIStyle style;
        public Node node = new Node();
        public bool[] flags = new bool[] { true, false };
        public byte[] raw = new byte[] { 1, 2, 3 };
        public int[] numbers = new int[] { 1, 2 };
        public float[] samples = new float[] { 0.5f };
        public string[] names = new string[] { "a", null };
        public Vector3[] points = new Vector3[] { new Vector3(1, 1, 1) };
        public Matrix4x4[] matrices = new Matrix4x4[1];
        public Color32[] tints = new Color32[1];
        public Small[] tinyEnums = new Small[1];
        public Unsupported[] unsupportedEnums;
        public GameObject[] owners = new GameObject[1];
        public Node[] nodes = new Node[] { new Node() };
        public RectOffset[] offsets = new RectOffset[1];
        public GUIStyle[] styles = new GUIStyle[1];
        public List<float> list = new List<float>(4);
        public List<string> labels;
        public List<Node> nodeList;
        public int last = 99;

        // Varies the values for the seed corpus: longer arrays, deeper chains, other texts.
        public void Vary(int variant)
        {
            count = variant;
            text = new string('x', variant * 3) + "\u00e9";
            numbers = new int[variant * 4];
            for (int i = 0; i < numbers.Length; ++i)
                numbers[i] = i * 7;
            names = new string[variant];
            for (int i = 0; i < names.Length; ++i)
                names[i] = "name" + i;
            list = new List<float>();
            for (int i = 0; i < variant; ++i)
                list.Add(i * 0.5f);
            labels = new List<string> { "one", "two" };
            node.next = new Node2();
            if (variant > 1)
            {
                node.next.next = new Node3();
                node.next.next.next = new Node4 { next = new Node5 { next = new Node6 { next = new Node7() } } };
                node.next.names = new string[] { "deep" };
            }
            nodes = new Node[variant];
            nodeList = new List<Node> { new Node() };
            style = new GUIStyle();
            offset = new RectOffset(variant, 2, 3, 4);
            styles = new GUIStyle[] { new GUIStyle(), null };
            offsets = new RectOffset[] { new RectOffset(1, 2, 3, variant) };
        }
    }
#pragma warning restore 169, 414, 649
}
