// The literal names of the timed cooking station's scene, shared by its scripts, its builder and its cases.
public static class GameNamesCooking
{
    // Children the station finds by name.
    public static class Children
    {
        // Its collider's bounds are where the vessel and the utensil are taken.
        public const string DropArea = "StationDropArea";
        public const string UtensilSlot = "UtensilSlot";
        // The scene's objects as the builder names them.
        public const string Station = "Station";
        public const string Director = "Director";
        public const string Contents = "Contents";
        public const string Lid = "Lid";
        public const string StageDisplay = "StageDisplay";
        public const string StagePrefix = "Stage";
        public const string Intro = "StageIntro";
        public const string Spawner = "Spawner";
        public const string SpawnPointPrefix = "SpawnPoint";
        public const string Effects = "Effects";
        public const string StartButton = "StartButton";
        public const string Giver = "Giver";
        public const string Vessel = "Vessel";
        public const string Holder = "Holder";
        public const string Utensil = "Utensil";
        public const string BowlPrefix = "Bowl";
        public const string PiecePrefix = "Piece";
    }

    // Legacy clip names: the lid's closing clip, the effect group's running clip, a piece's loop.
    public static class Clips
    {
        public const string LidClose = "LidClose";
        public const string EffectsRun = "EffectsRun";
        public const string PieceLoop = "PieceLoop";
    }

    // Sprite animation names of the stage pictures and the intro picture, in list order.
    public static class Animations
    {
        public const string IntroPlay = "IntroPlay";
        public const string IntroLoop = "IntroLoop";
        public const string StageFirst = "StageFirst";
        public const string StageSecond = "StageSecond";
        public const string StageThird = "StageThird";
        public const string ButtonIdle = "ButtonIdle";
        public const string ButtonHeld = "ButtonHeld";
        public const string EffectRun = "EffectRun";
    }

    // Resource paths of the spawned pieces, one per dish kind.
    public static class Resources
    {
        public static readonly string[] SpawnedPieces = { "Cooking/SpawnedLight", "Cooking/SpawnedGreen", "Cooking/SpawnedRed" };
    }

    // Methods reached by name.
    public static class Messages
    {
        public const string PlayLandingSound = "PlayLandingSound";
        public const string Close = "Close";
        public const string DestroySelf = "DestroySelf";
    }

    // Log texts of the station.
    public static class Logs
    {
        public const string CookingSound = "TimedItemController: cooking starts, its sound with it";
        public const string NoPrefabForKind = "KindPieceSpawner: no piece for the dish kind ";
    }
}
