using HalvoEngine;

// A shaker on the table: grabbed, it turns upside down and follows the pointer by velocity; shaken faster
// than its shake speed it sprinkles, its sound started again whenever the sound player has gone quiet.
public class ShakerItem : MonoBehaviour
{
    const int SecondKind = 1;
    const SoundBehavior.SoundEnum FirstKindSound = SoundBehavior.SoundEnum.Sound80;
    const SoundBehavior.SoundEnum SecondKindSound = SoundBehavior.SoundEnum.Sound81;
    const SoundBehavior.SoundEnum KnockSound = SoundBehavior.SoundEnum.Sound5;

    public ParticleEmitter emitter;
    public SoundBehavior sound;
    public bool dragging;
    public int kind;
    public Vector3 pointerPoint;
    public float maxSpeed = 20.0f;
    public float shakeSpeed = 20.0f;
    public bool restartSound;

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        emitter = GetComponent<ParticleEmitter>();
    }

    public void OnPressBegan()
    {
        restartSound = true;
        dragging = true;
        transform.rotation = new Quaternion(0.0f, 0.0f, 1.0f, 0.0f);
    }

    public void Update()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
        {
            DragStep();
        }
        else if (Input.GetMouseButtonUp(0))
        {
            emitter.emit = false;
            transform.rotation = Quaternion.identity;
            dragging = false;
        }
    }

    public void DragStep()
    {
        float s;
        Vector3 p = PointerDrag.Towards(transform, rigidbody, maxSpeed, out s);
        if (s > shakeSpeed)
            Sprinkle();
        else
            emitter.emit = false;
        pointerPoint = p;
    }

    public void OnPressEnded()
    {
    }

    public void Sprinkle()
    {
        SoundBehavior.SoundEnum id = kind == SecondKind ? SecondKindSound : FirstKindSound;
        if (restartSound)
        {
            sound.Stop();
            restartSound = false;
        }
        if (!sound.IsPlaying())
            sound.Play(id);
        emitter.emit = true;
    }

    public void OnCollisionEnter(Collision collision)
    {
        sound.PlayOneShot(KnockSound);
    }
}
