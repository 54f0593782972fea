namespace HalvoEngine
{
    // Joins two rigid bodies at a hinge.
    public class HingeJoint : Component
    {
    }
}
