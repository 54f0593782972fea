using HalvoEngine;

// The cooking scene's steps: the utensil onto the station, the intro, the vessel poured in, the lid, the
// held start button through the stages, then the celebration and the serving scene.
public class StationSceneDirector : MonoBehaviour
{
    public const float EndDelay = 3.0f;

    public SoundBehavior soundPlayer;
    public ParticleSoundEmitter finishEffect;
    public TwoClipAnimator giver;
    public DragContainer[] bowls;
    public CharacterAnimator holder;
    public TimedItemController station;
    public StationStartButton startButton;
    public PlaceableUtensil utensil;
    public int step;
    public int resultKind;

    public void Start()
    {
        soundPlayer = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        finishEffect = GetComponent<ParticleSoundEmitter>();
        giver = (TwoClipAnimator)Object.FindObjectOfType(typeof(TwoClipAnimator));
        Object[] found = Object.FindObjectsOfType(typeof(DragContainer));
        bowls = new DragContainer[found.Length];
        for (int i = 0; i < found.Length; ++i)
            bowls[i] = (DragContainer)found[i];
        holder = (CharacterAnimator)Object.FindObjectOfType(typeof(CharacterAnimator));
        station = (TimedItemController)Object.FindObjectOfType(typeof(TimedItemController));
        startButton = (StationStartButton)Object.FindObjectOfType(typeof(StationStartButton));
        utensil = (PlaceableUtensil)Object.FindObjectOfType(typeof(PlaceableUtensil));
        foreach (IngredientPiece piece in GetComponentsInChildren<IngredientPiece>())
        {
            piece.SetPhysics(false);
            PutPieceInBowl(piece);
        }
    }

    public void PutPieceInBowl(IngredientPiece piece)
    {
        foreach (DragContainer bowl in bowls)
        {
            if (bowl.key != piece.bowlKey)
                continue;
            piece.SetPhysics(false);
            bowl.DropInside(piece.gameObject);
        }
    }

    public void Update()
    {
        if (step == 0)
        {
            WakeHolder();
            step = 1;
        }
        if (step == 1)
        {
            if (!utensil.IsPlaced())
                return;
            station.StartEffects();
            step = 2;
        }
        if (step == 2)
        {
            if (!station.introDone)
                return;
            Object.Destroy(utensil.gameObject);
            step = 3;
        }
        if (step == 3)
        {
            giver.PlayFirstClip();
            step = 4;
        }
        if (step == 4)
        {
            if (!station.contentsIn)
                return;
            step = 5;
            RecordResultKind();
            station.CloseLidSoon();
        }
        if (step == 5)
        {
            if (!station.IsLidClosed())
                return;
            startButton.SetActive(true);
            step = 6;
        }
        if (step == 6)
        {
            if (!station.started)
                return;
            step = 7;
        }
        if (step == 7)
        {
            if (!station.finished)
                return;
            soundPlayer.Stop();
            finishEffect.StartEmitting();
            startButton.SetActive(false);
            step = 8;
            Invoke(GameNames.Messages.EndGame, EndDelay);
        }
    }

    public void WakeHolder()
    {
        holder.enabled = true;
        holder.ReactAndResumeIdle();
    }

    public void RecordResultKind()
    {
        resultKind = station.contents.gameObject.GetComponent<StationContents>().kind;
    }

    public void EndGame()
    {
        SavedGameState.Instance.MiniGameResult = resultKind;
        GameSaveFile.Create().SaveProgress(true);
        SceneLoader.Load(GameNames.Scenes.Serving);
    }
}
