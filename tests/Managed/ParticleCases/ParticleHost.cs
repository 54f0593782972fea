using System.Runtime.CompilerServices;
using HalvoEngine;

namespace HalvoCases
{
    // What the case host lets particle cases do that scripts cannot.
    public static class ParticleHost
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetEmission(ParticleEmitter emitter, float minEmission, float maxEmission);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Count(ParticleEmitter emitter);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Emits(ParticleEmitter emitter);
    }
}
