using HalvoEngine;

// The paint, cut and serve game: the player takes the tool from the character's hand and paints the target
// until its painter is done, cuts with five swipes along the guides of the numbered steps, then drags ten
// pieces onto the drop target; a celebration follows and the result overlay takes over.
public class DragToTargetGame : MonoBehaviour
{
    public enum State
    {
        SetUp = 0,
        WaitingForTool = 1,
        Painting = 2,
        Cutting = 3,
        Serving = 4,
        Finishing = 5,
        Finished = 6,
    }

    public const int Pieces = 10;
    // The cut step past the fifth cut, and the one that waits for the pieces.
    public const int StepsDone = 6;
    public const int StepsWaiting = 7;
    const float SwipeReach = 8.0f;
    const float PieceFan = 36.0f;
    const float PieceDepthStep = 0.0001f;
    const float OutOfSight = 100.0f;
    const float DropRayLength = 100.0f;
    const float PhaseDelay = 3.0f;
    const float CutStepDelay = 0.25f;
    const int ResultVariant = 0;
    const SoundBehavior.SoundEnum PickSound = SoundBehavior.SoundEnum.Sound4;
    const SoundBehavior.SoundEnum LandSound = SoundBehavior.SoundEnum.Sound5;
    const SoundBehavior.SoundEnum CutStepSound = SoundBehavior.SoundEnum.Sound13;
    const SoundBehavior.SoundEnum DoneSound = SoundBehavior.SoundEnum.Sound15;

    // Names reached by delayed calls.
    public const string BeginCuttingMessage = "BeginCutting";
    public const string NextCutStepMessage = "NextCutStep";
    public const string SpawnPiecesMessage = "SpawnPieces";
    public const string FinishGameMessage = "FinishGame";

    // The pieces' names, their numbers in decimal, made once so a held piece is found without building text.
    static readonly string[] PieceNames = MakePieceNames();

    public SoundBehavior sound;
    public GameObject tool;
    public GameObject character;
    public GameObject paintTarget;
    public TexturePainter painter;
    public GameObject piecePrefab;
    public GameObject cutGuide;
    public GameObject cutMark;
    public int state;
    public int cutStep;
    public bool swipeActive;
    public Vector3 swipeStart;
    public Vector3 swipeEnd;
    public int heldPiece = -1;
    public int piecesLeft;
    public float pieceDepth;
    public Vector3 heldPieceStart;
    public int toolMode;
    public bool toolDragging;

    // The cut steps' marker names, made once.
    static readonly string[] CutStepNames = MakeCutStepNames();

    static string[] MakeCutStepNames()
    {
        var names = new string[StepsDone];
        for (int i = 0; i < StepsDone; ++i)
            names[i] = GameNamesPaintCut.Children.CutStepPrefix + i;
        return names;
    }

    static string[] MakePieceNames()
    {
        var names = new string[Pieces];
        for (int i = 0; i < Pieces; ++i)
            names[i] = i.ToString();
        return names;
    }

    // Added here only when no transition brings the overlay (the loader adds it to every mini-game), so the
    // game never runs under two overlays with two cameras and two countdowns.
    public void Awake()
    {
        if (SceneLoader.IsIdle || !SceneLoader.NeedsOverlay(SceneLoader.NextScene))
            Application.LoadLevelAdditive(GameNames.Scenes.Overlay);
    }

    public void Start()
    {
        sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
        state = (int)State.SetUp;
    }

    public void Update()
    {
        switch ((State)state)
        {
            case State.SetUp:
                SetUpTool();
                break;
            case State.Painting:
                UpdateTool();
                break;
            case State.Cutting:
                UpdateCutting();
                break;
            case State.Serving:
                UpdatePieces();
                break;
            case State.Finishing:
                BeginFinish();
                break;
        }
    }

    // The scene root's descendant of that name, or none.
    GameObject Part(string name)
    {
        Transform found = transform.root.Find(name);
        return found != null ? found.gameObject : null;
    }

    static Vector3 Pointer()
    {
        return Camera.main.ScreenToWorldPoint(Input.mousePosition);
    }

    void SetUpTool()
    {
        SwapDecor(true);
        paintTarget = Part(GameNamesPaintCut.Children.PaintTarget);
        character = Part(GameNamesPaintCut.Children.Character);
        tool = Part(GameNamesPaintCut.Children.Tool);
        InputDispatcher.Subscribe(tool.GetComponent<InputDispatcher>(), gameObject);
        tool.transform.parent = character.transform.FindChild(GameNamesPaintCut.Children.Hand);
        tool.transform.localPosition = Vector3.zero;
        character.GetComponent<CharacterAnimator>().ReactAndResumeIdle();
        state = (int)State.WaitingForTool;
        Part(GameNamesPaintCut.Children.Knife).transform.Translate(0.0f, 0.0f, OutOfSight);
    }

    public void OnPressBegan(TouchHitEvent e)
    {
        InputDispatcher t = e.dispatcher;
        bool onTool = t != null && t.gameObject.name == GameNamesPaintCut.Children.Tool;
        if (onTool && state == (int)State.WaitingForTool)
        {
            Vector3 w = Pointer();
            t.transform.parent = transform;
            tool = Part(GameNamesPaintCut.Children.Tool);
            state = (int)State.Painting;
            toolDragging = true;
            painter = paintTarget.GetComponent<TexturePainter>();
            toolMode = 0;
            character.GetComponent<CharacterAnimator>().ReactAndHoldIdle();
            GameObject.Find(GameNamesPaintCut.Children.ToolTip).transform.position = new Vector3(w.x, w.y, t.transform.position.z);
        }
        else if (onTool && state == (int)State.Painting)
        {
            Vector3 w = Pointer();
            toolDragging = true;
            GameObject.Find(GameNamesPaintCut.Children.ToolTip).transform.position = new Vector3(w.x, w.y, t.transform.position.z);
        }
        else if (state == (int)State.Serving && heldPiece == -1 && t != null)
        {
            sound.Play(PickSound);
            int number;
            // Only the pieces are heard in this phase; anything not named by a piece's number is no piece.
            if (!int.TryParse(t.gameObject.name, out number) || number < 0 || number >= Pieces)
                return;
            heldPiece = number;
            heldPieceStart = t.transform.position;
            pieceDepth -= PieceDepthStep;
            GameObject.Find(PieceNames[heldPiece]).transform.Translate(0.0f, 0.0f, pieceDepth);
        }
    }

    public void OnPressEnded(TouchHitEvent e)
    {
        if (state == (int)State.Painting)
        {
            toolDragging = false;
        }
        else if (state == (int)State.Serving && heldPiece != -1)
        {
            GameObject piece = GameObject.Find(PieceNames[heldPiece]);
            Collider target = GameObject.Find(GameNamesPaintCut.Children.DropTarget).GetComponent<Collider>();
            RaycastHit hit;
            if (target.Raycast(Camera.main.ScreenPointToRay(Input.mousePosition), out hit, DropRayLength))
            {
                sound.Play(LandSound);
                InputDispatcher dispatcher = piece.GetComponent<InputDispatcher>();
                InputDispatcher.Unsubscribe(dispatcher, gameObject);
                // The piece stays where it was dropped and no longer reacts to presses.
                Object.Destroy(dispatcher);
                --piecesLeft;
            }
            else
            {
                piece.transform.position = heldPieceStart;
            }
            heldPiece = -1;
        }
    }

    void UpdateTool()
    {
        if (!toolDragging || tool == null)
            return;
        Transform toolTransform = tool.transform;
        Vector3 c = toolTransform.position;
        Vector3 w = Pointer();
        if (toolMode != 1)
        {
            Vector3 pivot = toolMode == 0 ? paintTarget.transform.position : Vector3.zero;
            float a = AngleFromUp(new Vector2(0.0f, 1.0f), new Vector2(w.x - pivot.x, w.y - pivot.y));
            toolTransform.rotation = Quaternion.AngleAxis(a + 180.0f, new Vector3(0.0f, 0.0f, 1.0f));
        }
        toolTransform.position = new Vector3(w.x, w.y, c.z);
        Vector3 at = toolTransform.position;
        Vector3 tip = KeptTransform.Of(GameObject.Find(GameNamesPaintCut.Children.ToolTip), ref tipFrom, ref tipTransform).position;
        // The tip under the pointer.
        toolTransform.position = at - (tip - at);
        if (toolMode == 0 && painter.done)
        {
            toolMode = 2;
        }
        else if (toolMode == 2)
        {
            Object.Destroy(tool);
            tool = null;
            Part(GameNamesPaintCut.Children.Sparkles).particleEmitter.emit = true;
            Invoke(BeginCuttingMessage, PhaseDelay);
        }
    }

    // The angle in degrees, in [0, 360), from one direction to the other, counter-clockwise.
    public float AngleFromUp(Vector2 from, Vector2 to)
    {
        return DragRotator.AngleBetween(from, to);
    }

    public void BeginCutting()
    {
        Object.Destroy(paintTarget);
        Part(GameNamesPaintCut.Children.Sparkles).particleEmitter.emit = false;
        state = (int)State.Cutting;
        cutStep = 1;
        swipeActive = false;
        Part(GameNamesPaintCut.Children.Knife).transform.Translate(0.0f, 0.0f, -OutOfSight);
        cutGuide = GameObject.Find(GameNamesPaintCut.Children.CutGuide);
        cutMark = GameObject.Find(GameNamesPaintCut.Children.CutMark);
        ShowCutStep();
    }

    void ShowCutStep()
    {
        if (cutStep < StepsDone)
        {
            if (cutStep >= 2)
                sound.PlayOneShot(CutStepSound);
            GameObject s = GameObject.Find(cutStep >= 0 ? CutStepNames[cutStep] : GameNamesPaintCut.Children.CutStepPrefix + cutStep);
            cutGuide.transform.position = s.transform.position;
            cutMark.transform.position = s.transform.position;
            cutMark.transform.Translate(0.0f, 0.0f, OutOfSight);
            s.GetComponent<SpriteControl>().Hide(false);
        }
        else if (cutStep == StepsDone)
        {
            sound.PlayOneShot(DoneSound);
        }
    }

    void UpdateCutting()
    {
        if (cutStep == StepsDone)
        {
            cutStep = StepsWaiting;
            Part(GameNamesPaintCut.Children.Sparkles).particleEmitter.emit = true;
            Invoke(SpawnPiecesMessage, PhaseDelay);
            return;
        }
        bool held = Input.GetMouseButton(0);
        if (held && !swipeActive)
        {
            swipeActive = true;
            swipeStart = Pointer();
        }
        else if (!held && swipeActive)
        {
            swipeActive = false;
            swipeEnd = Pointer();
            Bounds b = cutGuide.renderer.bounds;
            var left = new Vector2(b.center.x - b.size.x / 2.0f, b.center.y);
            var right = new Vector2(b.center.x + b.size.x / 2.0f, b.center.y);
            // The point with the smaller x goes to the left edge: a swipe counts either way.
            Vector3 low = swipeStart.x < swipeEnd.x ? swipeStart : swipeEnd;
            Vector3 high = swipeStart.x < swipeEnd.x ? swipeEnd : swipeStart;
            if (Vector2.Distance(new Vector2(low.x, low.y), left) < SwipeReach &&
                Vector2.Distance(new Vector2(high.x, high.y), right) < SwipeReach)
            {
                cutGuide.transform.Translate(0.0f, 0.0f, OutOfSight);
                cutMark.transform.Translate(0.0f, 0.0f, -OutOfSight);
                SpriteControl mark = cutMark.GetComponent<SpriteControl>();
                mark.Hide(false);
                mark.PlayAnimation(0);
                Invoke(NextCutStepMessage, CutStepDelay);
            }
        }
    }

    public void NextCutStep()
    {
        ++cutStep;
        ShowCutStep();
    }

    public void SpawnPieces()
    {
        Object.Destroy(Part(GameNamesPaintCut.Children.Knife));
        Part(GameNamesPaintCut.Children.Sparkles).particleEmitter.emit = false;
        state = (int)State.Serving;
        SwapDecor(false);
        Vector3 p = Part(GameNamesPaintCut.Children.PieceSpawn).transform.position;
        p.z -= 1.0f;
        for (int i = 0; i < Pieces; ++i)
        {
            GameObject piece = (GameObject)Object.Instantiate(piecePrefab);
            piece.transform.position = p;
            piece.transform.Rotate(new Vector3(0.0f, 0.0f, PieceFan * i));
            piece.name = PieceNames[i];
            InputDispatcher.Subscribe(piece.GetComponent<InputDispatcher>(), gameObject);
        }
        heldPiece = -1;
        piecesLeft = Pieces;
    }

    // What the drags look up each frame, kept between frames (see KeptTransform).
    GameObject heldFrom;
    Transform heldTransform;
    Transform heldRendererFrom;
    Renderer heldRenderer;
    GameObject tipFrom;
    Transform tipTransform;

    void UpdatePieces()
    {
        if (piecesLeft == 0)
        {
            sound.PlayOneShot(DoneSound);
            piecesLeft = -1;
            GameObject.Find(GameNamesPaintCut.Children.Sparkles).particleEmitter.emit = true;
            Debug.Log(GameNamesPaintCut.Logs.AllServed);
            state = (int)State.Finishing;
        }
        else if (heldPiece != -1 && Input.GetMouseButton(0) && piecesLeft > 0)
        {
            Transform piece = KeptTransform.Of(GameObject.Find(PieceNames[heldPiece]), ref heldFrom, ref heldTransform);
            // The renderer kept too while it lives: the same wrapper every frame.
            if (heldRenderer == null || !ReferenceEquals(heldRendererFrom, piece))
            {
                heldRendererFrom = piece;
                heldRenderer = piece.renderer;
            }
            Vector3 p = piece.position;
            Vector3 k = heldRenderer.bounds.center;
            Vector3 w = Pointer();
            // The centre of the piece's bounds follows the pointer.
            piece.position = new Vector3(w.x + p.x - k.x, w.y + p.y - k.y, p.z);
        }
    }

    void BeginFinish()
    {
        state = (int)State.Finished;
        Invoke(FinishGameMessage, PhaseDelay);
    }

    public void FinishGame()
    {
        ((ResultOverlay)Object.FindObjectOfType(typeof(ResultOverlay))).Show(ResultVariant);
    }

    void SwapDecor(bool first)
    {
        Part(GameNamesPaintCut.Children.DecorBefore).renderer.enabled = !first;
        Part(GameNamesPaintCut.Children.DecorAfter).renderer.enabled = first;
    }

    // Messages the dispatcher also sends to every subscriber; the game has nothing to do on them.
    public void OnPressBeganAnywhere()
    {
    }

    public void OnPressEndedAnywhere()
    {
    }
}
