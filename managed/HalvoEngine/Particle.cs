using System.Runtime.InteropServices;

namespace HalvoEngine
{
    // Same bytes as the legacy emitter's particle record.
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        public Vector3 position;
        public Vector3 velocity;
        public float size;
        public float rotation;
        public float angularVelocity;
        public float energy;
        public float startEnergy;
        public Color32 color;
    }
}
