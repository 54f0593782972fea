using System;
using HalvoEngine;

// Value tweens: a plain value from origin to goal, handed to the game as the onstep parameter.
public partial class PropertyTween
{
    void SetupValueNumber()
    {
        floatValues = new float[3];
        floatValues[0] = (float)args["origin"];
        floatValues[1] = (float)args["goal"];
        ApplySpeed((float)((double)floatValues[0] - floatValues[1]));
    }

    void SetupValueVector2()
    {
        vector2Values = new Vector2[3];
        vector2Values[0] = (Vector2)args["origin"];
        vector2Values[1] = (Vector2)args["goal"];
        ApplySpeed(Vector3.Distance(new Vector3(vector2Values[0].x, vector2Values[0].y, 0F),
                                    new Vector3(vector2Values[1].x, vector2Values[1].y, 0F)));
    }

    void SetupValueVector3()
    {
        vectorValues = TakeVectors(3);
        vectorValues[0] = (Vector3)args["origin"];
        vectorValues[1] = (Vector3)args["goal"];
        ApplySpeed(Vector3.Distance(vectorValues[0], vectorValues[1]));
    }

    void SetupValueColor()
    {
        colorValues = new Color[1, 3];
        colorValues[0, 0] = (Color)args["origin"];
        colorValues[0, 1] = (Color)args["goal"];
    }

    void SetupValueRect()
    {
        rectValues = new Rect[3];
        rectValues[0] = (Rect)args["origin"];
        rectValues[1] = (Rect)args["goal"];
    }

    void StepValueNumber()
    {
        floatValues[2] = ease(floatValues[0], floatValues[1], progress);
        args["onstepargs"] = progress == 1F ? floatValues[1] : floatValues[2];
    }

    void StepValueVector2()
    {
        Vector2 a = vector2Values[0];
        Vector2 b = vector2Values[1];
        vector2Values[2] = new Vector2(ease(a.x, b.x, progress), ease(a.y, b.y, progress));
        args["onstepargs"] = progress == 1F ? b : vector2Values[2];
    }

    void StepValueVector3()
    {
        Vector3 a = vectorValues[0];
        Vector3 b = vectorValues[1];
        vectorValues[2] = new Vector3(ease(a.x, b.x, progress), ease(a.y, b.y, progress), ease(a.z, b.z, progress));
        args["onstepargs"] = progress == 1F ? b : vectorValues[2];
    }

    void StepValueColor()
    {
        Color a = colorValues[0, 0];
        Color b = colorValues[0, 1];
        colorValues[0, 2] = new Color(ease(a.r, b.r, progress), ease(a.g, b.g, progress), ease(a.b, b.b, progress),
                                      ease(a.a, b.a, progress));
        args["onstepargs"] = progress == 1F ? b : colorValues[0, 2];
    }

    void StepValueRect()
    {
        Rect a = rectValues[0];
        Rect b = rectValues[1];
        rectValues[2] = new Rect(ease(a.x, b.x, progress), ease(a.y, b.y, progress), ease(a.width, b.width, progress),
                                 ease(a.height, b.height, progress));
        args["onstepargs"] = progress == 1F ? b : rectValues[2];
    }
}
