using HalvoEngine;

// A bowl of pieces the player carries over the pot: released there, it tips its pieces in with a stream
// and a sparkle and goes a second later.
public class PouringBowl : MonoBehaviour
{
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    public const float GoneAfter = 1.0f;

    public AudioClip pourClip;
    public CookingPot pot;
    public ParticleSwitch stream;
    public SparkleBurst sparkle;
    public SoundBehavior sound;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        pot = (CookingPot)Object.FindObjectOfType(typeof(CookingPot));
        stream = (ParticleSwitch)Object.FindObjectOfType(typeof(ParticleSwitch));
        sparkle = (SparkleBurst)Object.FindObjectOfType(typeof(SparkleBurst));
    }

    public void OnPressBegan()
    {
        sound.PlayOneShot(PickSound);
    }

    public void Update()
    {
        if (Input.GetMouseButtonUp(0) && pot.ContainsPoint(transform.position))
        {
            PourPieces();
            StartEffects();
            collider.enabled = false;
            Object.Destroy(gameObject, GoneAfter);
        }
    }

    public void PourPieces()
    {
        audio.PlayOneShot(pourClip);
        foreach (PotPiece piece in GetComponentsInChildren<PotPiece>())
        {
            piece.collider.enabled = true;
            piece.RevealDecal();
            pot.AddPiece(piece.gameObject);
        }
    }

    public void StartEffects()
    {
        stream.SwitchOn();
        sparkle.Burst();
    }
}
