namespace HalvoEngine
{
    // Base of the legacy particle emitters.
    public class ParticleEmitter : Component
    {
    }
}
