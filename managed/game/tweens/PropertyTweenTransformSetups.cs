using HalvoEngine;

// The scale, rotate and look kinds' set-ups; rotations are Euler angles in degrees throughout.
public partial class PropertyTween
{
    // The set-ups' vector arrays of tweens that have gone, by length (main thread only): a tween started
    // for every spawned piece would otherwise make an array each. A taken array is cleared, as a new one.
    static readonly KeptByLength<Vector3[]> goneVectors = new KeptByLength<Vector3[]>(8, 8);

    static Vector3[] TakeVectors(int length)
    {
        Vector3[] values = goneVectors.Take(length);
        if (values == null)
            return new Vector3[length];
        System.Array.Clear(values, 0, length);
        return values;
    }

    // The going tween's arrays; nothing reads them once its component is destroyed.
    static void LeaveVectors(Vector3[] values)
    {
        if (values != null)
            goneVectors.Keep(values.Length, values);
    }

    void StartAt(Vector3 start, int entries)
    {
        vectorValues = TakeVectors(entries);
        vectorValues[0] = start;
        vectorValues[1] = start;
    }

    // x, y and z of the table, each combined with the goal's component, when the vector entry is absent.
    delegate float Combine(float component, float value);

    void ReadAxes(Combine combine)
    {
        if (args.Contains("x"))
            vectorValues[1].x = combine(vectorValues[1].x, Entry("x"));
        if (args.Contains("y"))
            vectorValues[1].y = combine(vectorValues[1].y, Entry("y"));
        if (args.Contains("z"))
            vectorValues[1].z = combine(vectorValues[1].z, Entry("z"));
    }

    static float Replace(float component, float value) { return value; }
    static float Multiply(float component, float value) { return (float)((double)component * value); }
    static float Add(float component, float value) { return (float)((double)component + value); }
    static float AddTurns(float component, float value) { return (float)(component + 360.0 * value); }

    void SpeedFromEntries()
    {
        ApplySpeed(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    // Each goal angle within half a turn of its start.
    void ShortestGoalAngles()
    {
        Vector3 a = vectorValues[0];
        Vector3 b = vectorValues[1];
        vectorValues[1] = new Vector3(ShortestTurn(a.x, b.x, 1F), ShortestTurn(a.y, b.y, 1F), ShortestTurn(a.z, b.z, 1F));
    }

    void SetupScaleGoal()
    {
        StartAt(transform.localScale, 3);
        if (args.Contains("scale"))
        {
            object value = args["scale"];
            Transform other = value as Transform;
            if ((object)other != null)
                vectorValues[1] = other.localScale;
            else if (value is Vector3)
                vectorValues[1] = (Vector3)value;
        }
        else
            ReadAxes(Replace);
        SpeedFromEntries();
    }

    void SetupScaleFactor()
    {
        StartAt(transform.localScale, 3);
        if (args.Contains("amount"))
            vectorValues[1] = Vector3.Scale(vectorValues[1], (Vector3)args["amount"]);
        else
            ReadAxes(Multiply);
        SpeedFromEntries();
    }

    void SetupScaleOffset()
    {
        StartAt(transform.localScale, 3);
        if (args.Contains("amount"))
            vectorValues[1] = vectorValues[1] + (Vector3)args["amount"];
        else
            ReadAxes(Add);
        SpeedFromEntries();
    }

    void SetupRotateGoal()
    {
        StartAt(useLocal ? transform.localEulerAngles : transform.eulerAngles, 3);
        if (args.Contains("rotation"))
        {
            object value = args["rotation"];
            Transform other = value as Transform;
            if ((object)other != null)
                vectorValues[1] = other.eulerAngles;
            else if (value is Vector3)
                vectorValues[1] = (Vector3)value;
        }
        else
            ReadAxes(Replace);
        ShortestGoalAngles();
        SpeedFromEntries();
    }

    void SetupRotateOffset()
    {
        StartAt(transform.eulerAngles, 4);
        vectorValues[3] = vectorValues[0];
        if (args.Contains("amount"))
            vectorValues[1] = vectorValues[1] + (Vector3)args["amount"];
        else
            ReadAxes(Add);
        SpeedFromEntries();
    }

    void SetupRotateFactor()
    {
        StartAt(transform.eulerAngles, 4);
        vectorValues[3] = vectorValues[0];
        if (args.Contains("amount"))
            vectorValues[1] = vectorValues[1] + Vector3.Scale((Vector3)args["amount"], new Vector3(360F, 360F, 360F));
        else
            ReadAxes(AddTurns);
        SpeedFromEntries();
    }

    void SetupLook()
    {
        vectorValues = TakeVectors(3);
        vectorValues[0] = transform.eulerAngles;
        if (!args.Contains("lookat"))
        {
            Debug.LogError(TweenTexts.LookSetupNoTargetError);
            Dispose();
            return;
        }
        Vector3 up = args["up"] is Vector3 ? (Vector3)args["up"] : TweenDefaults.up;
        object target = args["lookat"];
        Transform other = target as Transform;
        if ((object)other != null)
            transform.LookAt(other, up);
        else if (target is Vector3)
            transform.LookAt((Vector3)target, up);
        vectorValues[1] = transform.eulerAngles;
        transform.eulerAngles = vectorValues[0];
        if (args.Contains("axis") && args["axis"] != null)
        {
            string axis = (string)args["axis"];
            Vector3 start = vectorValues[0];
            if (axis == "x")
            {
                vectorValues[1].y = start.y;
                vectorValues[1].z = start.z;
            }
            else if (axis == "y")
            {
                vectorValues[1].x = start.x;
                vectorValues[1].z = start.z;
            }
            else if (axis == "z")
            {
                vectorValues[1].x = start.x;
                vectorValues[1].y = start.y;
            }
        }
        ShortestGoalAngles();
        SpeedFromEntries();
    }

    // Shake and punch: entry 0 the state at the start, entry 1 the amount, the rest zero until stepped.
    void ReadAmount()
    {
        if (args.Contains("amount"))
            vectorValues[1] = (Vector3)args["amount"];
        else
            ReadAxes(Replace);
    }

    void SetupShakePosition()
    {
        vectorValues = TakeVectors(4);
        // A local shake keeps to the local position throughout, so it stays in place under a parent.
        vectorValues[0] = useLocal ? transform.localPosition : transform.position;
        vectorValues[3] = transform.eulerAngles;
        ReadAmount();
    }

    void SetupShakeScale()
    {
        vectorValues = TakeVectors(3);
        vectorValues[0] = transform.localScale;
        ReadAmount();
    }

    void SetupShakeRotation()
    {
        vectorValues = TakeVectors(3);
        vectorValues[0] = transform.eulerAngles;
        ReadAmount();
    }

    void SetupPunchPosition()
    {
        vectorValues = TakeVectors(5);
        vectorValues[0] = transform.position;
        vectorValues[4] = transform.eulerAngles;
        vectorValues[1] = Vector3.zero;
        vectorValues[3] = Vector3.zero;
        ReadAmount();
    }

    void SetupPunchRotation()
    {
        vectorValues = TakeVectors(4);
        vectorValues[0] = transform.eulerAngles;
        vectorValues[1] = Vector3.zero;
        vectorValues[3] = Vector3.zero;
        ReadAmount();
    }

    void SetupPunchScale()
    {
        vectorValues = TakeVectors(3);
        vectorValues[0] = transform.localScale;
        vectorValues[1] = Vector3.zero;
        ReadAmount();
    }
}
