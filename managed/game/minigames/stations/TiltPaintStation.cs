using HalvoEngine;

// The third station: paint the shape by tilting, pour the container into the bowl, then stir with the spoon
// taken from the cook's hand; its own music plays an introduction, then a loop, until it ends.
public class TiltPaintStation : MonoBehaviour
{
    public enum TiltPaintStationState
    {
        Painting = 0,
        Pouring = 1,
        Stirring = 2,
        Done = 3,
        Finishing = 4,
    }

    public const float EndDelay = 1.0f;
    public const string EndStationMessage = "EndStation";
    public static readonly Vector3 EffectOffset = new Vector3(0.0f, 0.0f, -5.0f);
    public static readonly Vector3 NormalGravity = new Vector3(0.0f, -9.81f, 0.0f);

    public AudioClip loopClip;
    public AudioClip introClip;
    public ParticleSoundEmitter effect;
    public TiltPainter painter;
    public TwoClipAnimator figure;
    public CharacterAnimator character;
    public StirringTool stirringTool;
    public PouringContainer container;
    public GameObject painterObject;
    public bool introStarted;
    public TiltPaintStationState state;

    public void Start()
    {
        Physics.gravity = NormalGravity;
        effect = (ParticleSoundEmitter)Object.FindObjectOfType(typeof(ParticleSoundEmitter));
        Transform figureChild = transform.FindChild(GameNamesStations.Children.Figure);
        figure = figureChild != null ? figureChild.gameObject.GetComponent<TwoClipAnimator>() : null;
        stirringTool = (StirringTool)Object.FindObjectOfType(typeof(StirringTool));
        Transform painterChild = transform.FindChild(GameNamesStations.Children.Painter);
        painterObject = painterChild != null ? painterChild.gameObject : null;
        painter = painterObject != null ? painterObject.GetComponent<TiltPainter>() : null;
        if (painter != null)
            painter.enabled = true;
        container = (PouringContainer)Object.FindObjectOfType(typeof(PouringContainer));
        character = (CharacterAnimator)Object.FindObjectOfType(typeof(CharacterAnimator));
        gameObject.AddComponent<AudioSource>();
    }

    public void Update()
    {
        switch (state)
        {
            case TiltPaintStationState.Painting:
                PlayMusic();
                if (painter == null || painter.done)
                    PaintingDone();
                break;
            case TiltPaintStationState.Pouring:
                CheckContainer();
                break;
            case TiltPaintStationState.Stirring:
                CheckStirring();
                break;
        }
    }

    public void SetState(TiltPaintStationState next)
    {
        Debug.Log(GameNamesStations.Logs.PaintState + next);
        state = next;
    }

    public void PlayMusic()
    {
        AudioSource source = audio;
        if (!introStarted)
        {
            source.clip = introClip;
            source.Play();
            introStarted = true;
        }
        else if (!source.isPlaying)
        {
            source.clip = loopClip;
            source.loop = true;
            source.Play();
        }
    }

    public void PaintingDone()
    {
        if (painter != null)
        {
            painter.DestroyBrush();
            painter.enabled = false;
        }
        SetState(TiltPaintStationState.Pouring);
        if (figure != null)
            figure.PlayFirstClip();
    }

    public void CheckContainer()
    {
        if (container != null)
            return;
        if (figure != null)
            figure.PlaySecondClip();
        SetState(TiltPaintStationState.Stirring);
        if (character != null)
        {
            character.enabled = true;
            character.ReactAndResumeIdle();
        }
    }

    public void CheckStirring()
    {
        if (stirringTool != null)
            return;
        if (painterObject != null)
            foreach (ContainerPiece piece in painterObject.GetComponentsInChildren<ContainerPiece>())
                piece.PlayFinalAnimation();
        SetState(TiltPaintStationState.Finishing);
        Invoke(EndStationMessage, EndDelay);
        if (effect != null)
        {
            effect.transform.position = transform.position + EffectOffset;
            effect.EmitBurst();
        }
    }

    public void EndStation()
    {
        audio.Stop();
        SetState(TiltPaintStationState.Done);
    }

    public bool IsDone()
    {
        return state == TiltPaintStationState.Done;
    }
}
