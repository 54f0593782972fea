using HalvoEngine;

// Bends the own camera's projection so that its near plane lies on a given plane (facing down its y axis).
public class ClipPlaneProjector : MonoBehaviour
{
    public Transform plane;

    public virtual void Main()
    {
    }

    public virtual void LateUpdate()
    {
        Camera view = camera;
        Matrix4x4 projection = view.projectionMatrix;
        Matrix4x4 worldToCamera = view.worldToCameraMatrix;
        Vector3 point = worldToCamera.MultiplyPoint(plane.position);
        Vector3 normal = worldToCamera.MultiplyVector(new Vector3(0.0f, -1.0f, 0.0f)).normalized;
        Vector4 clip = new Vector4(normal.x, normal.y, normal.z, -Vector3.Dot(normal, point));
        view.projectionMatrix = ObliqueProjection(projection, clip);
    }

    public virtual Matrix4x4 ObliqueProjection(Matrix4x4 projection, Vector4 clipPlane)
    {
        Vector4 corner = projection.inverse * new Vector4(Mathf.Sign(clipPlane.x), Mathf.Sign(clipPlane.y), 1.0f, 1.0f);
        Vector4 scaled = clipPlane * (float)(2.0 / Vector4.Dot(clipPlane, corner));
        projection[2] = scaled.x - projection[3];
        projection[6] = scaled.y - projection[7];
        projection[10] = scaled.z - projection[11];
        projection[14] = scaled.w - projection[15];
        return projection;
    }
}
