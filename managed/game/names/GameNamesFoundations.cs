// The literal names of the game's foundations (sound player, effect helpers, texts, settings, loader,
// scroller, saved game), shared by their scripts, their builders and their cases.
public static class GameNamesFoundations
{
    // Legacy clip names the effect helpers play on their objects.
    public static class Clips
    {
        public const string CharacterIdle = "Idle";
        public const string CharacterFirstReaction = "ReactionA";
        public const string CharacterSecondReaction = "ReactionB";
        public const string FirstClip = "ClipA";
        public const string SecondClip = "ClipB";
    }

    // Children the foundations find by name.
    public static class Children
    {
        // The drop area of a drag container: its collider bounds the drops, its z is theirs.
        public const string DropArea = "DropArea";
        // The floor's background, one page tall.
        public const string PageBackground = "PageBackground";
        // A customer's feet and seat offsets.
        public const string Anchor = "Anchor";
        public const string SeatAnchor = "SeatAnchor";
        // A chair's seat point.
        public const string SeatPoint = "SeatPoint";
    }

    // Completion methods the scroller's camera moves name.
    public static class Messages
    {
        public const string OnScrollFinished = "OnScrollFinished";
        public const string OnScrollFinishedKeepBlocked = "OnScrollFinishedKeepBlocked";
    }

    // Log texts of the foundations.
    public static class Logs
    {
        public const string NoDefaultMusic = "SoundBehavior: the scene has no default music";
        public const string NoClip = "SoundBehavior: no clip for ";
        public const string NotMusic = "SoundBehavior: not a music identifier: ";
        public const string BadClipName = "SoundBehavior: skipped the clip \"";
        public const string BadClipNotMember = "\", its name is no sound identifier";
        public const string BadClipTwice = "\", its identifier already has a clip";
        public const string TableEntry = "LocalizationManager: text ";
        public const string TableMissing = "LocalizationManager: no text table for ";
        public const string TableKeyTwice = "LocalizationManager: the key is given twice, the later text wins: ";
        public const string SettingsRead = "StoredSettings: read ";
        public const string SettingsWritten = "StoredSettings: stored ";
        public const string SettingsMalformed = "StoredSettings: unreadable, defaults kept: ";
        public const string LoaderSilent = "SceneLoader: the scene is silent, playing the transition sound";
        public const string SaveDamaged = "GameSaveFile: ";
        public const string SaveKeptAs = " kept as ";
        public const string SaveBackupUsed = "GameSaveFile: reading the backup ";
        public const string SaveBadCustomer = "GameSaveFile: skipped a customer of ";
        public const string SaveWriteFailed = "GameSaveFile: could not write ";
    }

    // The frame-rate display's number format.
    public const string FrameRateFormat = "F1";

    // Player preference key of the stored settings, and its four options (each key ends with "=").
    public static class Settings
    {
        public const string Key = "Settings";
        public const string FirstOption = "first";
        public const string SecondOption = "second";
        public const string ThirdOption = "third";
        public const string FourthOption = "fourth";
    }

    // The saved game's XML names beyond those of GameNames.SaveFile, and the files beside it.
    public static class SaveFile
    {
        public const string Header = "Header";
        public const string FormatTag = "format";
        public const string FormatValue = "1";
        public const string WaitingList = "Waiting";
        public const string SeatedList = "Seated";
        public const string View = "View";
        public const string Page = "page";
        public const string PlateList = "Plates";
        public const string Plate = "Plate";
        public const string PlateId = "id";
        // Beside the file: the write in progress, the previous good file, a file that did not read.
        public const string TemporarySuffix = ".new";
        public const string BackupSuffix = ".bak";
        public const string DamagedSuffix = ".damaged";
    }
}
