using System.Collections.Generic;
using HalvoEngine;

// Keeps its object at a fixed place on the screen: so many pixels from an edge, the centre or another
// object's screen point, at a distance in front of the camera, whatever the screen's size. While the
// application is not playing an edit-time check notices changes and places the object again.
public class ScreenPositioner : MonoBehaviour, ICameraUser
{
    public Camera renderCamera;
    public ScreenAnchor anchor;
    public Transform relativeObject;
    public ScreenPositionSnapshot editSnapshot = new ScreenPositionSnapshot();
    public Vector3 screenPos = new Vector3(0.0f, 0.0f, 1.0f);
    public bool keepWorldDepth;
    public bool positionRelativeFirst = true;
    public bool followTransformEdits;
    protected Vector2 screenSize = Vector2.zero;
    protected bool initialised;
    protected bool screenSizeCached;

    public virtual void UpdateCamera()
    {
        SetCamera(renderCamera);
    }

    public virtual void SetCamera(Camera c)
    {
        if (c == null)
            return;
        renderCamera = c;
        screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
        if (!positionRelativeFirst && Application.isPlaying)
            PositionOnScreen();
        else
            PositionWithRelative();
    }

    public virtual Camera RenderCamera
    {
        get { return renderCamera; }
        set { SetCamera(value); }
    }

    // Edit time: place again when the object, the settings or the screen changed.
    public virtual void CheckForChanges()
    {
        if (Application.isPlaying)
            return;
        if (editSnapshot == null)
        {
            editSnapshot = new ScreenPositionSnapshot();
            editSnapshot.Capture(this);
        }
        editSnapshot.Validate(this);
        if (editSnapshot.HasChanged(this))
        {
            SetCamera(renderCamera);
            editSnapshot.Capture(this);
        }
    }

    public virtual void OnDrawGizmosSelected()
    {
        CheckForChanges();
    }

    public virtual void OnDrawGizmos()
    {
        CheckForChanges();
    }

    public void Awake()
    {
        if (initialised)
            return;
        initialised = true;
        ICameraUser user = GetComponent(KitNames.CameraUserTypeName) as ICameraUser;
        if (user != null && !ReferenceEquals(user, this))
            renderCamera = user.RenderCamera;
        if (renderCamera == null)
            renderCamera = Camera.main;
        if (anchor == null)
            anchor = new ScreenAnchor(this);
        else if (anchor.Owner != this)
            anchor = new ScreenAnchor(this, anchor);
    }

    public void Start()
    {
        if (screenSizeCached)
            return;
        screenSizeCached = true;
        if (renderCamera != null)
            screenSize = new Vector2(renderCamera.pixelWidth, renderCamera.pixelHeight);
        PositionWithRelative();
    }

    public void PositionWithRelative()
    {
        if (!screenSizeCached)
            Start();
        if (relativeObject != null)
        {
            // A chain that comes back to this positioner would recurse without end.
            if (!RelativeChainIsAcyclic())
            {
                BreakRelativeCycle();
            }
            else
            {
                ScreenPositioner before = relativeObject.GetComponent<ScreenPositioner>();
                if (before != null)
                    before.PositionWithRelative();
            }
        }
        PositionOnScreen();
    }

    // Logs the cycle and places the object on its own.
    internal void BreakRelativeCycle()
    {
        Debug.LogError(KitNames.RelativeCyclePrefix + gameObject.name + KitNames.RelativeCycleMiddle +
                       (relativeObject != null ? relativeObject.name : "") + KitNames.RelativeCycleSuffix);
        relativeObject = null;
    }

    public void PositionOnScreen()
    {
        if (!initialised)
            return;
        Transform own = transform;
        if (keepWorldDepth && renderCamera != null)
        {
            Transform view = renderCamera.transform;
            Plane cameraPlane = new Plane(view.forward, view.position);
            screenPos.z = cameraPlane.GetDistanceToPoint(own.position);
        }
        Vector3 world = ScreenPosToWorldPos(screenPos);
        if (keepWorldDepth)
            world.z = own.position.z;
        own.position = world;
        SendMessage(KitNames.PositionedMessage, SendMessageOptions.ReceiverOptional);
    }

    // The screen point of another object, or none when there is no object or camera.
    float RelativeScreenX(float fallback)
    {
        if (relativeObject == null)
            return fallback;
        return renderCamera.WorldToScreenPoint(relativeObject.position).x;
    }

    float RelativeScreenY(float fallback)
    {
        if (relativeObject == null)
            return fallback;
        return renderCamera.WorldToScreenPoint(relativeObject.position).y;
    }

    public Vector3 ScreenPosToWorldPos(Vector3 p)
    {
        if (!screenSizeCached)
            Start();
        Transform own = transform;
        if (renderCamera == null)
        {
            Debug.LogError(KitNames.PositionerNoCameraPrefix + gameObject.name + KitNames.PositionerNoCameraSuffix);
            return own.position;
        }
        Vector3 current = renderCamera.WorldToScreenPoint(own.position);
        HorizontalAnchorMode horizontal = anchor != null ? anchor.horizontal : HorizontalAnchorMode.FromLeft;
        VerticalAnchorMode vertical = anchor != null ? anchor.vertical : VerticalAnchorMode.FromTop;
        float x = p.x;
        switch (horizontal)
        {
            case HorizontalAnchorMode.KeepCurrent: x = current.x; break;
            case HorizontalAnchorMode.FromLeft: x = p.x; break;
            case HorizontalAnchorMode.FromRight: x = screenSize.x + p.x; break;
            case HorizontalAnchorMode.FromCentre: x = 0.5f * screenSize.x + p.x; break;
            case HorizontalAnchorMode.FromObject: x = relativeObject != null ? RelativeScreenX(0.0f) + p.x : current.x; break;
        }
        float y = p.y;
        switch (vertical)
        {
            case VerticalAnchorMode.KeepCurrent: y = current.y; break;
            case VerticalAnchorMode.FromTop: y = screenSize.y + p.y; break;
            case VerticalAnchorMode.FromBottom: y = p.y; break;
            case VerticalAnchorMode.FromCentre: y = 0.5f * screenSize.y + p.y; break;
            case VerticalAnchorMode.FromObject: y = relativeObject != null ? RelativeScreenY(0.0f) + p.y : current.y; break;
        }
        return renderCamera.ScreenToWorldPoint(new Vector3(x, y, p.z));
    }

    public void SetScreenPos(Vector3 p)
    {
        screenPos = p;
        PositionOnScreen();
    }

    public void SetScreenPos(int x, int y, float depth)
    {
        SetScreenPos(new Vector3(x, y, depth));
    }

    public void SetScreenPosFromWorld(Vector3 world)
    {
        if (renderCamera == null)
            return;
        Vector3 s = renderCamera.WorldToScreenPoint(world);
        float width = renderCamera.pixelWidth;
        float height = renderCamera.pixelHeight;
        HorizontalAnchorMode horizontal = anchor != null ? anchor.horizontal : HorizontalAnchorMode.FromLeft;
        VerticalAnchorMode vertical = anchor != null ? anchor.vertical : VerticalAnchorMode.FromTop;
        switch (horizontal)
        {
            case HorizontalAnchorMode.FromLeft: screenPos.x = s.x; break;
            case HorizontalAnchorMode.FromRight: screenPos.x = s.x - width; break;
            case HorizontalAnchorMode.FromCentre: screenPos.x = s.x - width / 2.0f; break;
            case HorizontalAnchorMode.FromObject:
                if (relativeObject != null)
                    screenPos.x = s.x - RelativeScreenX(0.0f);
                break;
        }
        switch (vertical)
        {
            case VerticalAnchorMode.FromTop: screenPos.y = s.y - height; break;
            case VerticalAnchorMode.FromBottom: screenPos.y = s.y; break;
            case VerticalAnchorMode.FromCentre: screenPos.y = s.y - height / 2.0f; break;
            case VerticalAnchorMode.FromObject:
                if (relativeObject != null)
                    screenPos.y = s.y - RelativeScreenY(0.0f);
                break;
        }
        screenPos.z = s.z;
        if (positionRelativeFirst)
            PositionWithRelative();
        else
            PositionOnScreen();
    }

    public Vector3 GetScreenPoint()
    {
        if (renderCamera == null)
            return Vector3.zero;
        return renderCamera.WorldToScreenPoint(transform.position);
    }

    public Vector3 ScreenPosToLocalPoint(Vector3 p)
    {
        return transform.InverseTransformPoint(ScreenPosToWorldPos(p));
    }

    public Vector3 ScreenPosToLocalPosition(Vector3 p)
    {
        return ScreenPosToLocalPoint(p) + transform.localPosition;
    }

    public bool RelativeChainIsAcyclic()
    {
        if (relativeObject == null)
            return true;
        var seen = new List<ScreenPositioner>();
        seen.Add(this);
        ScreenPositioner p = relativeObject.GetComponent<ScreenPositioner>();
        while (p != null)
        {
            if (seen.Contains(p))
                return false;
            seen.Add(p);
            if (p.relativeObject == null)
                return true;
            p = p.relativeObject.GetComponent<ScreenPositioner>();
        }
        return true;
    }

    public Vector2 ScreenSize
    {
        get { return screenSize; }
    }
}
