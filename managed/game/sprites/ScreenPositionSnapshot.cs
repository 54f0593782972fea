using HalvoEngine;

// Edit time: what a positioner looked like when it was last placed, so an editing host notices a moved
// object, changed settings or another screen size and places it again.
public class ScreenPositionSnapshot
{
    public ScreenAnchor anchor = new ScreenAnchor(null);
    public Transform relativeObject;
    public Camera camera;
    public Vector3 position;
    public Vector3 screenPos;
    public float screenWidth;
    public float screenHeight;

    public virtual void Capture(ScreenPositioner positioner)
    {
        position = positioner.transform.position;
        screenPos = positioner.screenPos;
        anchor.CopyFrom(positioner.anchor);
        relativeObject = positioner.relativeObject;
        camera = positioner.renderCamera;
        if (camera != null)
        {
            screenWidth = camera.pixelWidth;
            screenHeight = camera.pixelHeight;
        }
    }

    public virtual void Validate(ScreenPositioner positioner)
    {
        if (positioner.anchor != null && positioner.anchor.horizontal != HorizontalAnchorMode.FromObject &&
            positioner.anchor.vertical != VerticalAnchorMode.FromObject)
            positioner.relativeObject = null;
        if (positioner.relativeObject != null && !positioner.RelativeChainIsAcyclic())
            positioner.BreakRelativeCycle();
    }

    public virtual bool HasChanged(ScreenPositioner positioner)
    {
        Vector3 now = positioner.transform.position;
        if (now != position)
        {
            if (positioner.followTransformEdits)
                positioner.SetScreenPosFromWorld(now);
            else
                positioner.PositionOnScreen();
            return true;
        }
        if (positioner.screenPos != screenPos)
            return true;
        if (camera != null && positioner.renderCamera != null &&
            (positioner.renderCamera.pixelWidth != screenWidth || positioner.renderCamera.pixelHeight != screenHeight))
            return true;
        if (!anchor.Equals(positioner.anchor) || camera != positioner.renderCamera ||
            relativeObject != positioner.relativeObject)
            return true;
        return false;
    }
}
