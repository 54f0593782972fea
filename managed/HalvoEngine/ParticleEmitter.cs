using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // Base of the legacy particle emitters: continuous emission on or off, bursts, and clearing.
    public class ParticleEmitter : Component
    {
        public extern bool emit
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float minEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float maxEmission
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public void ClearParticles()
        {
            INTERNAL_CALL_ClearParticles(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearParticles(ParticleEmitter self);

        // A burst of a random count between minEmission and maxEmission.
        public void Emit()
        {
            Emit2((int)Random.Range(minEmission, maxEmission));
        }

        // A burst of count particles; a negative count emits none.
        public void Emit(int count)
        {
            Emit2(count);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Emit2(int count);
    }
}
