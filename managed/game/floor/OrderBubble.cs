using System.Collections.Generic;
using HalvoEngine;

// The bubble over a customer showing its game type's icon; a press on it reaches whoever a press on the
// customer reaches.
public class OrderBubble : MonoBehaviour
{
    public GastrovellClientBehaviour customer;
    public SpriteControl icon;

    public void Start()
    {
        Transform parent = transform.parent;
        customer = parent != null ? parent.GetComponent<GastrovellClientBehaviour>() : null;
        Transform iconChild = transform.FindChild(GameNames.Children.Icon);
        icon = iconChild != null ? iconChild.GetComponent<SpriteControl>() : null;
        if (customer == null)
            return;
        // An icon the control does not hold is logged by the control itself.
        if (icon != null)
            icon.PlayAnimation(customer.gameType.ToString());
        Transform marker = parent.FindChild(GameNamesFloorCore.Children.BubbleMarker);
        if (marker != null)
            transform.localPosition = marker.localPosition;
        var from = customer.GetComponent<InputDispatcher>();
        var to = GetComponent<InputDispatcher>();
        if (from == null || to == null)
            return;
        // A copy: subscribing to the bubble must not grow the list being walked.
        var receivers = new List<GameObject>(InputDispatcher.GetSubscribers(from));
        foreach (GameObject receiver in receivers)
            if (receiver != null)
                InputDispatcher.Subscribe(to, receiver);
    }

    public void Show()
    {
        SetShown(true);
    }

    public void Hide()
    {
        SetShown(false);
    }

    void SetShown(bool value)
    {
        ChildSwitches.SetRenderers(this, value);
    }
}
