using System.Runtime.CompilerServices;

namespace HalvoEngine
{
    // The component that holds the mesh a renderer draws. `mesh` is the filter's own copy of the shared
    // mesh, made on first access, so changes do not reach the mesh's other users.
    public sealed class MeshFilter : Component
    {
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
