using HalvoEngine;

// The cooking scene broken in one way before its check, the way named by the fixture assembly
// (GameContentCooking<Way>), for the check to refuse.
[ContentScene(GameNames.GameTypes.MiniCooking)]
public sealed class BrokenCookingScene : ContentBuilder
{
    const string Prefix = "GameContentCooking";

    static T One<T>(GameObject root) where T : Component
    {
        return root.GetComponentsInChildren<T>(true)[0];
    }

    static void Gone(Object target)
    {
        Object.DestroyImmediate(target);
    }

    static IngredientPiece PouredPiece(GameObject root)
    {
        int key = One<PourVessel>(root).GetComponent<DragContainer>().key;
        foreach (IngredientPiece piece in root.GetComponentsInChildren<IngredientPiece>(true))
            if (piece.bowlKey == key)
                return piece;
        return null;
    }

    public override void Build(SceneBuild s)
    {
        GameObject root = MiniCookingStation.Make(s);
        string way = typeof(BrokenCookingScene).Assembly.GetName().Name.Substring(Prefix.Length);
        Transform station = One<TimedItemController>(root).transform;
        StationStageDisplay display = One<StationStageDisplay>(root);
        CompositeSpriteControl intro = display.introObject.GetComponent<CompositeSpriteControl>();
        switch (way)
        {
            case "NoUtensilSlot":
                Gone(station.FindChild(GameNamesCooking.Children.UtensilSlot).gameObject);
                break;
            case "BareDropArea":
                Gone(station.FindChild(GameNamesCooking.Children.DropArea).GetComponent<Collider>());
                break;
            case "NoLid":
                Gone(One<StationLid>(root));
                break;
            case "TwoButtons":
                s.Add<StationStartButton>(s.Child(root, "SecondButton", Vector3.zero));
                break;
            case "LooseVessel":
                One<PourVessel>(root).transform.parent = root.transform;
                break;
            case "LooseUtensil":
                One<PlaceableUtensil>(root).transform.parent = root.transform;
                break;
            case "DeafButton":
                Gone(One<StationStartButton>(root).GetComponent<InputDispatcher>());
                break;
            case "BowllessPiece":
                One<IngredientPiece>(root).bowlKey = 99;
                break;
            case "FourthKind":
                One<IngredientPiece>(root).kind = StationStageDisplay.Kinds;
                break;
            case "StillPiece":
                Gone(One<IngredientPiece>(root).GetComponent<Rigidbody>());
                break;
            case "NothingPoured":
                for (IngredientPiece piece = PouredPiece(root); piece != null; piece = PouredPiece(root))
                    Gone(piece.gameObject);
                break;
            case "OtherContents":
                One<StationContents>(root).kind = (PouredPiece(root).kind + 1) % StationStageDisplay.Kinds;
                break;
            case "NoIntro":
                display.introObject = null;
                break;
            case "ShortStage":
                CompositeSpriteControl stage = display.stageObjects[0].GetComponent<CompositeSpriteControl>();
                stage.definitions = new[] { stage.definitions[0], stage.definitions[1] };
                break;
            case "ShortIntro":
                intro.definitions = new[] { intro.definitions[0] };
                break;
            case "EndlessIntro":
                intro.definitions[0].repeatCount = -1;
                break;
            case "NoSpawnPoints":
                One<KindPieceSpawner>(root).spawnPoints = new GameObject[0];
                break;
            case "NoSecondKindPiece":
                One<KindPieceSpawner>(root).prefabKind1 = null;
                break;
            case "StillLid":
                Gone(One<StationLid>(root).GetComponent<Animation>());
                break;
            case "NoCelebration":
                Gone(One<StationSceneDirector>(root).GetComponent<ParticleSoundEmitter>());
                break;
            default:
                throw new ContentBuildException(s.Name + ": no broken cooking scene \"" + way + "\"");
        }
        MiniCookingStation.Check(s, root);
    }
}
