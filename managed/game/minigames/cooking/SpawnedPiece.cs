using System.Collections;
using HalvoEngine;

// One spawned piece: grows in, turns at random, falls by five units and goes.
public class SpawnedPiece : MonoBehaviour
{
    public const float GrowSeconds = 0.3f;
    public const float FallSeconds = 1.0f;
    public static readonly Vector3 Fall = new Vector3(0.0f, -5.0f, 0.0f);
    const PropertyTween.EaseKind FallEase = (PropertyTween.EaseKind)12;

    // The fall's table, filled once: a piece spawns every 0.35 s and the tween engine takes a copy of the
    // table it is given, so only the receiver changes from piece to piece.
    static Hashtable fallArgs;

    // The growth's table, filled once: the same two entries the simple entry point would box afresh for
    // every piece.
    static Hashtable growArgs;

    public void Start()
    {
        if (growArgs == null)
            growArgs = PropertyTween.MakeArgs("scale", Vector3.zero, "duration", GrowSeconds);
        PropertyTween.StartScaleFromTween(gameObject, growArgs);
    }

    public void Launch()
    {
        RandomTwist();
        if (fallArgs == null)
            fallArgs = PropertyTween.MakeArgs("amount", Fall, "duration", FallSeconds,
                                              "onend", GameNamesCooking.Messages.DestroySelf, "onendtarget", null,
                                              "easing", FallEase);
        fallArgs["onendtarget"] = gameObject;
        try
        {
            PropertyTween.StartAmountTween(gameObject, fallArgs);
        }
        finally
        {
            // The piece is not kept alive by the next launch's table.
            fallArgs["onendtarget"] = null;
        }
    }

    public void RandomTwist()
    {
        int a = Random.Range(0, 360);
        transform.Rotate(new Vector3(0.0f, 0.0f, (float)a));
    }

    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }
}
