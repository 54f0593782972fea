using HalvoEngine;

// Script-made data for the collector probe.
public class CollectorProbeAsset : ScriptableObject
{
    public string label;
    public int[] numbers;

    void OnDisable()
    {
        Debug.Log("CollectorProbeAsset: OnDisable " + label);
    }
}

// Holds one script-made asset from a static field and drops another, then loads its level twice: the held
// asset must come through each load with its fields, the dropped one must be gone after the first.
public class CollectorProbe : MonoBehaviour
{
    static CollectorProbeAsset held;
    static int looseID;
    static int loads;

    void Start()
    {
        if (loads == 0)
        {
            held = Make("held");
            looseID = MakeLoose();
            Report("before the load");
        }
        else
            Report("after load " + loads);
        if (loads < 2)
        {
            ++loads;
            Application.LoadLevel(0);
        }
        else
            Debug.Log("CollectorProbe: done");
    }

    static CollectorProbeAsset Make(string label)
    {
        CollectorProbeAsset asset = new CollectorProbeAsset();
        asset.label = label;
        asset.numbers = new int[] { 3, 1, 4, 1, 5 };
        return asset;
    }

    // Nothing keeps the asset: only its id is remembered.
    static int MakeLoose()
    {
        return Make("loose").GetInstanceID();
    }

    static void Report(string when)
    {
        int heldFound = 0;
        int looseFound = 0;
        foreach (Object found in FindObjectsOfType(typeof(CollectorProbeAsset)))
        {
            if (found == held)
                ++heldFound;
            if (found.GetInstanceID() == looseID)
                ++looseFound;
        }
        string fields = held == null ? "gone" : held.label + " " + string.Join(",", System.Array.ConvertAll(held.numbers, n => n.ToString()));
        Debug.Log("CollectorProbe: " + when + ": held " + fields + ", found held " + heldFound + ", found loose " + looseFound);
    }
}
