using HalvoEngine;

// A piece that waits in its bowl, lands in the pot with one of its decals showing and plays its last
// animation at the very end.
public class PotPiece : MonoBehaviour
{
    // Matched against the bowls' keys.
    public int kind;

    public void Start()
    {
    }

    public void Update()
    {
    }

    public void PlayFinalAnimation()
    {
        GetComponent<SpriteControl>().PlayAnimation(0);
    }

    public void RevealDecal()
    {
        SpotDecal[] d = GetComponentsInChildren<SpotDecal>();
        int i = LocalizedTextLabel.RandomWithin(0, d.Length - 1);
        d[i].Reveal();
    }
}
