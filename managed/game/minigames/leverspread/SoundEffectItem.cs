using HalvoEngine;

// The lever: once the item has dropped it can be pulled down; near its bottom it snaps down and pumps for
// 184 frames (its own clip over and over, particles, the press sprite restarted twice from later frames),
// then freezes the fallen item, springs back up and is done.
public class SoundEffectItem : MonoBehaviour
{
    const SoundBehavior.SoundEnum DragSound = SoundBehavior.SoundEnum.Sound47;
    const SoundBehavior.SoundEnum ReleaseSound = SoundBehavior.SoundEnum.Sound48;
    const SoundBehavior.SoundEnum SnapSound = SoundBehavior.SoundEnum.Sound50;
    const SoundBehavior.SoundEnum FinishSound = SoundBehavior.SoundEnum.Sound52;
    public const float LowestY = -6.8f;
    // The snap comes when the lever is this close to its lowest point.
    public const float SnapAbove = 2.0f;
    public const float MoveSeconds = 0.2f;
    public const int StageFrames = 60;

    public const int Waiting = 0;
    public const int Pulling = 1;
    public const int Pumping = 2;
    public const int Finished = 3;

    public AudioClip pumpClip;
    public FreeFallItem freeFallItem;
    public GameObject animatedObject;
    public ParticleSoundEmitter celebration;
    public GameObject particleObject;
    public SoundBehavior sound;
    public float topY;
    public float bottomY;
    public bool dragging;
    public bool done;
    public int pumpFrames;
    public int pumpStage;
    public int state;

    public SoundEffectItem()
    {
        pumpStage = 1;
    }

    public bool Done
    {
        get { return done; }
    }

    public void Start()
    {
        topY = transform.position.y;
        bottomY = LowestY;
        freeFallItem = GameObject.Find(GameNamesLeverSpread.Objects.Item).GetComponent<FreeFallItem>();
        animatedObject = GameObject.Find(GameNamesLeverSpread.Objects.Press);
        celebration = GameObject.Find(GameNamesLeverSpread.Objects.LeverCelebration).GetComponent<ParticleSoundEmitter>();
        particleObject = GameObject.Find(GameNamesLeverSpread.Objects.PumpParticles);
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        audio.clip = pumpClip;
    }

    public void Update()
    {
        switch (state)
        {
            case Waiting:
                if (freeFallItem.Dropped)
                    state = Pulling;
                break;
            case Pulling:
                DragStep();
                break;
            case Pumping:
                PumpStep();
                break;
        }
    }

    // The lever has no character to take it from.
    public void OnPressBegan()
    {
        dragging = true;
    }

    public void DragStep()
    {
        if (!dragging)
            return;
        if (Input.GetMouseButton(0))
            PullStep();
        else if (Input.GetMouseButtonUp(0))
            dragging = false;
    }

    // The lever moves only vertically and only while the pointer stays between its rest height and its
    // lowest point; the snap is decided by where the lever stands, not by the pointer.
    public void PullStep()
    {
        Vector3 w = Camera.main.ScreenToWorldPoint(Input.mousePosition);
        if (!sound.IsPlaying())
            sound.Play(DragSound);
        Transform own = transform;
        Vector3 at = own.position;
        if (w.y < topY && w.y > bottomY)
        {
            at = new Vector3(at.x, w.y, at.z);
            own.position = at;
        }
        if (at.y <= bottomY + SnapAbove)
        {
            sound.PlayOneShot(SnapSound);
            PropertyTween.StartPositionTweenSimple(gameObject, new Vector3(at.x, bottomY, at.z), MoveSeconds);
            state = Pumping;
            PressSprite().PlayAnimationAt(0, 1);
        }
    }

    public void OnPressEnded()
    {
        if (state != Pulling)
            return;
        sound.PlayOneShot(ReleaseSound);
        Vector3 at = transform.position;
        PropertyTween.StartPositionTweenSimple(gameObject, new Vector3(at.x, topY, at.z), MoveSeconds);
    }

    public void PumpStep()
    {
        AudioSource own = audio;
        if (!own.isPlaying)
            own.Play();
        if (pumpFrames > StageFrames)
        {
            if (pumpStage == 1)
                particleObject.GetComponent<ParticleEmitter>().emit = true;
            if (pumpStage == 3)
            {
                Finish();
                state = Finished;
            }
            else
            {
                PressSprite().PlayAnimationAt(0, pumpStage);
                pumpFrames = 0;
                pumpStage = pumpStage + 1;
            }
        }
        pumpFrames = pumpFrames + 1;
    }

    public void Finish()
    {
        audio.Stop();
        sound.PlayOneShot(FinishSound);
        freeFallItem.Freeze();
        PressSprite().PlayAnimationAt(0, 1);
        Vector3 at = transform.position;
        PropertyTween.StartPositionTween(gameObject, PropertyTween.MakeArgs(
            "position", new Vector3(at.x, topY, at.z), "duration", MoveSeconds, "onend", nameof(OnRaised)));
        celebration.StartEmitting();
    }

    public void OnRaised()
    {
        PressSprite().Refresh();
        done = true;
    }

    public void StopParticles()
    {
        particleObject.GetComponent<ParticleEmitter>().emit = false;
    }

    SpriteControl PressSprite()
    {
        return animatedObject.GetComponent<SpriteControl>();
    }
}
