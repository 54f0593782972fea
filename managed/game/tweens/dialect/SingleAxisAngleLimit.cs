using HalvoEngine;

public enum LimitAxis
{
    X = 0,
    Y = 1,
    Z = 2
}

// Keeps one local Euler angle of an object inside a range around the angle it started with.
public class SingleAxisAngleLimit : MonoBehaviour
{
    public Transform ownTransform;
    public LimitAxis axis;
    public float minimum;
    public float maximum;
    public Vector3 axisVector;
    public Quaternion minRotation;
    public Quaternion maxRotation;
    public float range;

    public virtual void Main()
    {
    }

    public virtual void Update()
    {
        int index = (int)axis;
        Vector3 angles = ownTransform.localEulerAngles;
        Quaternion current = Quaternion.AngleAxis(angles[index], axisVector);
        float a = Quaternion.Angle(current, minRotation);
        float b = Quaternion.Angle(current, maxRotation);
        if (a > range || b > range)
        {
            angles[index] = (a <= b ? minRotation : maxRotation).eulerAngles[index];
            ownTransform.localEulerAngles = angles;
        }
    }

    public virtual void Start()
    {
        ownTransform = transform;
        int index = (int)axis;
        if (index < 0 || index > 2)
        {
            Debug.LogError("Angle limit of " + name + " has no axis " + index + ": it limits the y axis");
            axis = LimitAxis.Y;
            index = 1;
        }
        axisVector = index == 0 ? Vector3.right : (index == 1 ? Vector3.up : Vector3.forward);
        Quaternion start = Quaternion.AngleAxis(ownTransform.localEulerAngles[index], axisVector);
        minRotation = start * Quaternion.AngleAxis(minimum, axisVector);
        maxRotation = start * Quaternion.AngleAxis(maximum, axisVector);
        range = (float)((double)maximum - minimum);
    }
}
