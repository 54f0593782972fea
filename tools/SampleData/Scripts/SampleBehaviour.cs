using System;
using System.Collections;
using System.Globalization;
using HalvoEngine;

// The sample level's script: says when it wakes and starts (building a mesh there and saying what it
// holds), and moves its object a step in each of its first frames, saying where it got to. The step is a
// stored field: the sample data gives its value. Its console line shows that the class library's console
// reaches the engine's. At its start it also paints a block of the checker texture the level's quad shows
// and loads the PNG stored beside it into a texture of its own, and runs a short value tween whose steps
// and end it says.
public class SampleBehaviour : MonoBehaviour
{
    const int ReportedUpdates = 3;

    public Vector3 step;

    int updates;

    void Awake()
    {
        Debug.Log("SampleBehaviour: Awake");
    }

    void Start()
    {
        Debug.Log("SampleBehaviour: Screen " + Screen.width + " x " + Screen.height);
        Debug.Log("SampleBehaviour: Start");
        Console.Write("Sample console: written by Console.Write\n");
        PaintChecker();
        LogQuad();
        StartTween();
        StartCubeTween();
    }

    void StartTween()
    {
        Hashtable args = PropertyTween.NormalizeArgs(PropertyTween.MakeArgs(
            "origin", 0F, "goal", 1F, "duration", 0.05F, "easing", "Linear",
            "onstep", "SampleTweenStepped", "onend", "SampleTweenEnded"));
        args["kind"] = "value";
        args["method"] = "number";
        PropertyTween.Register(gameObject, args);
    }

    void SampleTweenStepped(object value)
    {
        Debug.Log("SampleTween: step " + ((float)value).ToString("0.000", CultureInfo.InvariantCulture));
    }

    void SampleTweenEnded()
    {
        Debug.Log("SampleTween: end");
    }

    // The cube jumps half a unit up and is tweened back to where the level put it within the first frame's
    // step, so the screenshot shows it at its goal; the end says where it arrived.
    void StartCubeTween()
    {
        GameObject cube = GameObject.Find("Cube");
        if (cube == null)
        {
            Debug.Log("SampleCubeTween: the level has no cube");
            return;
        }
        PropertyTween.StartPositionFromTween(cube, PropertyTween.MakeArgs(
            "position", cube.transform.position + new Vector3(0F, 0.5F, 0F), "duration", 0.02F, "easing", "Linear",
            "onend", "SampleCubeArrived", "onendtarget", gameObject, "onendargs", cube));
    }

    void SampleCubeArrived(object cube)
    {
        Vector3 at = ((GameObject)cube).transform.position;
        Debug.Log("SampleCubeTween: the cube arrived at " + at.ToString());
    }

    // The block and its colour are the ones the screenshot check expects (tools/SampleData).
    void PaintChecker()
    {
        Texture2D checker = Resources.Load("SampleChecker", typeof(Texture2D)) as Texture2D;
        TextAsset image = Resources.Load("SampleImage", typeof(TextAsset)) as TextAsset;
        if (checker == null || image == null)
        {
            Debug.Log("SampleBehaviour: the checker or the image is missing");
            return;
        }
        Color[] block = new Color[16 * 16];
        Color blue = new Color(51 / 255f, 89 / 255f, 230 / 255f, 1f);
        for (int i = 0; i < block.Length; ++i)
            block[i] = blue;
        checker.SetPixels(32, 16, 16, 16, block);
        checker.Apply();
        Texture2D loaded = new Texture2D(2, 2);
        bool decoded = loaded.LoadImage(image.bytes);
        Debug.Log("SampleBehaviour: painted the " + checker.width + " x " + checker.height + " checker, loaded a " +
                  loaded.width + " x " + loaded.height + " image (" + decoded + ")");
    }

    // A quad built from script, as the sprite kits build theirs, and what the engine made of it.
    static void LogQuad()
    {
        Mesh quad = new Mesh();
        quad.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
        quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
        Color32 white = new Color32(255, 255, 255, 255);
        quad.colors32 = new Color32[] { white, white, white, white };
        quad.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
        quad.RecalculateNormals();
        quad.RecalculateBounds();
        Debug.Log("SampleBehaviour: Mesh " + quad.vertexCount + " vertices, " + quad.subMeshCount + " submesh, bounds " +
                  quad.bounds + ", strip " + string.Join(",", quad.GetTriangleStrip(0)));
    }

    void Update()
    {
        if (updates >= ReportedUpdates)
            return;
        ++updates;
        transform.Translate(step, TransformSpace.World);
        Debug.Log("SampleBehaviour: Update " + updates + " in frame " + Time.frameCount + " at " +
                  transform.position);
    }
}
