using HalvoEngine;

// A piece carried in the pouring container: poured into the bowl it takes a random turn and shows one of
// its decals; at the station's end it plays its final animation.
public class ContainerPiece : MonoBehaviour
{
    public const float LeastTurn = 1.0f;
    public const float MostTurn = 300.0f;

    public void Start()
    {
    }

    public void Update()
    {
    }

    public void RandomTurn()
    {
        transform.localRotation = Quaternion.Euler(0.0f, 0.0f, Random.Range(LeastTurn, MostTurn));
    }

    public void RevealDecal()
    {
        SpotDecal[] d = GetComponentsInChildren<SpotDecal>();
        if (d.Length == 0)
            return;
        d[LocalizedTextLabel.RandomWithin(0, d.Length - 1)].Reveal();
    }

    public void PlayFinalAnimation()
    {
        SpriteControl sprite = GetComponent<SpriteControl>();
        if (sprite != null)
            sprite.PlayAnimationAt(0, 0);
    }
}
