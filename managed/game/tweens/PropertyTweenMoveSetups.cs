using HalvoEngine;

// The move kind's set-ups: toward a goal, by an amount, and along a path.
public partial class PropertyTween
{
    void SetupMoveGoal()
    {
        vectorValues = TakeVectors(3);
        Vector3 start = useLocal ? transform.localPosition : transform.position;
        vectorValues[0] = start;
        vectorValues[1] = start;
        if (args.Contains("position"))
            ReadPoint(args["position"], ref vectorValues[1]);
        else
        {
            if (args.Contains("x"))
                vectorValues[1].x = Entry("x");
            if (args.Contains("y"))
                vectorValues[1].y = Entry("y");
            if (args.Contains("z"))
                vectorValues[1].z = Entry("z");
        }
        FaceTheWay(vectorValues[1]);
        ApplySpeed(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    // Factor and offset alike: the amount is added in the tween's space by the apply step.
    void SetupMoveRelative()
    {
        vectorValues = TakeVectors(5);
        vectorValues[4] = transform.eulerAngles;
        Vector3 start = transform.position;
        vectorValues[0] = start;
        vectorValues[1] = start;
        vectorValues[3] = start;
        if (args.Contains("amount"))
            vectorValues[1] = vectorValues[0] + (Vector3)args["amount"];
        else
        {
            if (args.Contains("x"))
                vectorValues[1].x = (float)((double)vectorValues[1].x + Entry("x"));
            if (args.Contains("y"))
                vectorValues[1].y = (float)((double)vectorValues[1].y + Entry("y"));
            if (args.Contains("z"))
                vectorValues[1].z = (float)((double)vectorValues[1].z + Entry("z"));
        }
        FaceTheWay(vectorValues[1]);
        ApplySpeed(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void SetupMovePath()
    {
        object given = args["path"];
        if (given == null)
        {
            Debug.LogError(TweenTexts.PathEmptyError);
            Dispose();
            return;
        }
        Vector3[] points;
        if (given is Vector3[])
        {
            Vector3[] path = (Vector3[])given;
            points = new Vector3[path.Length];
            for (int i = 0; i < path.Length; ++i)
                points[i] = path[i];
        }
        else
        {
            points = PositionsOf((Transform[])given);
            if (points == null)
            {
                Dispose();
                return;
            }
        }
        int n = points.Length;
        if (n < 2)
        {
            Debug.LogError(n == 1 ? TweenTexts.PathOnePointError : TweenTexts.PathEmptyError);
            Dispose();
            return;
        }
        Vector3 here = transform.position;
        bool prepend = here != points[0] && (!args.Contains("fromcurrent") || (bool)args["fromcurrent"]);
        int first = prepend ? 2 : 1;
        vectorValues = new Vector3[n + first + 1];
        if (prepend)
            vectorValues[1] = here;
        for (int i = 0; i < n; ++i)
            vectorValues[first + i] = points[i];
        int last = vectorValues.Length - 1;
        vectorValues[0] = vectorValues[1] + (vectorValues[1] - vectorValues[2]);
        vectorValues[last] = vectorValues[last - 1] + (vectorValues[last - 1] - vectorValues[last - 2]);
        if (vectorValues[1] == vectorValues[last - 1])
        {
            vectorValues[0] = vectorValues[last - 2];
            vectorValues[last] = vectorValues[2];
        }
        pathCurve = new TweenPath(vectorValues);
        if (args.Contains("speed"))
            ApplySpeed(MeasurePath(vectorValues));
    }
}
