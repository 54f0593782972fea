// Which screen edge, centre or object a positioner counts its x and y from.
public enum HorizontalAnchorMode
{
    KeepCurrent = 0,
    FromLeft = 1,
    FromRight = 2,
    FromCentre = 3,
    FromObject = 4
}

public enum VerticalAnchorMode
{
    KeepCurrent = 0,
    FromTop = 1,
    FromBottom = 2,
    FromCentre = 3,
    FromObject = 4
}

// A positioner's two anchor modes. The owner tells a copied component's anchor from its own.
[System.Serializable]
public class ScreenAnchor
{
    ScreenPositioner owner;
    public HorizontalAnchorMode horizontal = HorizontalAnchorMode.FromLeft;
    public VerticalAnchorMode vertical = VerticalAnchorMode.FromTop;

    public ScreenAnchor(ScreenPositioner owner)
    {
        this.owner = owner;
    }

    public ScreenAnchor(ScreenPositioner owner, ScreenAnchor other)
    {
        this.owner = owner;
        if (other != null)
        {
            horizontal = other.horizontal;
            vertical = other.vertical;
        }
    }

    public ScreenPositioner Owner
    {
        get { return owner; }
        set { owner = value; }
    }

    public bool Equals(ScreenAnchor other)
    {
        return other != null && horizontal == other.horizontal && vertical == other.vertical;
    }

    public void CopyFrom(ScreenAnchor other)
    {
        if (other == null)
            return;
        horizontal = other.horizontal;
        vertical = other.vertical;
    }
}
