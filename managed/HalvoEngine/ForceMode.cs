namespace HalvoEngine
{
    // How a force given to a rigid body is applied; crosses as a 32-bit integer, unchanged.
    public enum ForceMode
    {
        // A force over the next simulation step, scaled by the inverse mass.
        Force = 0,
        // An instant push, scaled by the inverse mass.
        Impulse = 1,
        // An instant change of velocity, whatever the mass.
        VelocityChange = 2,
        // An acceleration over the next step, whatever the mass.
        Acceleration = 3
    }
}
