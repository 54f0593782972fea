using System.Reflection;
using HalvoEngine;

// The game's shared parts in the sample level: the sheet quad's picture comes from a text asset through a
// persistent sprite sheet, and an on-screen stick walks a capsule. The stick and its mover live in the
// script-dialect assembly, which this one does not reference: they are added by name.
public class SampleGameParts : MonoBehaviour
{
    const string SheetQuadName = "Sheet Quad";
    const string SheetResourceName = "sample-sheet";
    const string StickName = "Move Stick";
    const string WalkerName = "Stick Walker";

    Component stick;
    MethodInfo isHeld;
    Transform walker;
    bool wasHeld;
    bool toldWalking;
    Vector3 heldFrom;
    bool tilePartsBuilt;

    void Awake()
    {
        GameObject quad = GameObject.Find(SheetQuadName);
        if (quad != null)
        {
            SpriteSheet2D sheet = quad.AddComponent<SpriteSheet2D>();
            sheet.materials = new[] {quad.renderer.sharedMaterial};
            sheet.textureResourceName = SheetResourceName;
            BytesTextureSwapper swapper = gameObject.AddComponent<BytesTextureSwapper>();
            swapper.persistentSheets.Add(sheet);
        }
        GameObject stickObject = GameObject.Find(StickName);
        GameObject walkerObject = GameObject.Find(WalkerName);
        if (stickObject == null || walkerObject == null)
            return;
        stick = stickObject.AddComponent("ScreenStick");
        Component mover = walkerObject.AddComponent("FirstPersonStickMover");
        if (stick == null || mover == null)
            return;
        mover.GetType().GetField("moveStick").SetValue(mover, stick);
        isHeld = stick.GetType().GetMethod("IsHeld");
        walker = walkerObject.transform;
    }

    // That the stick is held, that it walks the capsule (once per hold), and how far, once the finger lets go.
    void Update()
    {
        // The tile map is stored unbuilt (a start-up build on the device is reported): it builds here,
        // once every start-up has run.
        if (!tilePartsBuilt)
        {
            tilePartsBuilt = true;
            SampleTileParts.Build();
        }
        if (isHeld == null)
            return;
        bool held = (bool)isHeld.Invoke(stick, null);
        if (held && !wasHeld)
        {
            Debug.Log("SampleGameParts: the stick is held");
            heldFrom = walker.position;
            toldWalking = false;
        }
        else if (held && !toldWalking && Vector3.Distance(heldFrom, walker.position) > 0.05f)
        {
            Debug.Log("SampleGameParts: the capsule walks");
            toldWalking = true;
        }
        else if (!held && wasHeld)
        {
            Debug.Log("SampleGameParts: the stick walked the capsule " +
                      Vector3.Distance(heldFrom, walker.position).ToString("0.00"));
        }
        wasHeld = held;
    }
}
