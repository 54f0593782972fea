namespace HalvoEngine
{
    // A particle system.
    public class ParticleSystem : Component
    {
    }
}
