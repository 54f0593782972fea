using HalvoEngine;

// Moves a camera along its forward axis to a zoom value without passing through obstacles between the
// origin and the wanted place.
public class PivotZoomRig : MonoBehaviour
{
    // Every layer but 2 (ignore ray casts) and 8.
    const int ObstacleLayers = -261;

    public Transform origin;
    public Transform ownTransform;
    public float zoomPosition;
    public float zoomMin;
    public float zoomMax;
    public float smoothTime;
    public bool smoothZoomIncrease;
    public Vector3 homeLocalPosition;
    public float currentZoom;
    public float targetZoom;
    public float zoomVelocity;

    public PivotZoomRig()
    {
        zoomMin = -5.0f;
        zoomMax = 5.0f;
        smoothTime = 1.0f;
    }

    public virtual void Main()
    {
    }

    public virtual void LateUpdate()
    {
        Transform parent = ownTransform.parent;
        zoomPosition = Mathf.Clamp(zoomPosition, zoomMin, zoomMax);
        Vector3 forward = ownTransform.forward;
        Vector3 wanted = ToWorld(parent, homeLocalPosition + ToLocalDirection(parent, forward * zoomPosition));
        RaycastHit hit;
        Vector3 start = origin != null ? origin.position : ToWorld(parent, homeLocalPosition);
        if (Physics.Linecast(start, wanted, out hit, ObstacleLayers))
            targetZoom = Vector3.Distance(hit.point + forward, ToWorld(parent, homeLocalPosition));
        else
            targetZoom = zoomPosition;
        targetZoom = Mathf.Clamp(targetZoom, zoomMin, zoomMax);
        if (!smoothZoomIncrease && targetZoom > currentZoom)
            currentZoom = targetZoom;
        else
            currentZoom = Mathf.SmoothDamp(currentZoom, targetZoom, ref zoomVelocity, smoothTime);
        ownTransform.localPosition = homeLocalPosition + ToLocalDirection(parent, ownTransform.forward * currentZoom);
    }

    // A rig without a parent works in world space.
    public virtual Vector3 ToWorld(Transform parent, Vector3 local)
    {
        return parent != null ? parent.TransformPoint(local) : local;
    }

    public virtual Vector3 ToLocalDirection(Transform parent, Vector3 direction)
    {
        return parent != null ? parent.InverseTransformDirection(direction) : direction;
    }

    public virtual void Start()
    {
        ownTransform = transform;
        homeLocalPosition = ownTransform.localPosition;
        currentZoom = zoomPosition;
    }
}
