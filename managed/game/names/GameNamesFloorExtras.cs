// The literal names of the floor's extras (host, toys, bell, picture, intro, page buttons, parents' button
// and gate, drop zones, floor toy and game-type picker), shared by their scripts, their builders and their
// cases.
public static class GameNamesFloorExtras
{
    // Children the extras find by name.
    public static class Children
    {
        // The host figure's three parts, and the pose and the sprite group under the third.
        public const string HostFront = "HostFront";
        public const string HostBack = "HostBack";
        public const string HostFigure = "HostFigure";
        public const string HostPose = "HostPose";
        public const string HostSprites = "HostSprites";
        // The bell's siblings: the object whose sprite hides with the counter, and the ring effect.
        public const string BellLight = "BellLight";
        public const string BellEffect = "BellEffect";
        // The parents-only gate's targets, its prompt and its tap sound.
        public const string LockCancel = "Cancel";
        public const string LockTap = "Tap";
        public const string LockPrompt = "Prompt";
        public const string LockTapSound = "TapSound";
        // A drop zone's scatter area and its character.
        public const string ZoneArea = "ZoneArea";
        public const string ZoneCharacter = "ZoneCharacter";
        // The intro's title group and its start button.
        public const string TitleGroup = "TitleGroup";
        public const string StartButton = "StartButton";
        // The scroller's children that mark the home area and the away area.
        public const string HomeMarker = "HomeMarker";
        public const string AwayMarker = "AwayMarker";
    }

    // Legacy clip names the extras play.
    public static class Clips
    {
        public const string HostIdle = "HostIdle";
        public const string HostGreeting = "HostGreeting";
        public const string BellWake = "BellWake";
        public const string BellRest = "BellRest";
        public const string Intro = "IntroPlay";
    }

    // Methods reached by name: delayed calls and the events of the host's clips.
    public static class Messages
    {
        public const string HostIdleTimer = "IdleTimer";
        public const string ShowFront = "ShowFront";
        public const string HideFront = "HideFront";
        public const string ShowBack = "ShowBack";
        public const string HideBack = "HideBack";
        public const string GroupFirst = "PlayGroupFirst";
        public const string GroupSecond = "PlayGroupSecond";
        public const string PoseFirst = "PlayPoseFirst";
        public const string PoseSecond = "PlayPoseSecond";
        public const string RefreshPose = "RefreshPose";
        public const string OnGatePassed = "OnGatePassed";
        public const string ResetCharacter = "ResetCharacter";
        public const string CollectItem = "CollectItem";
        public const string SpawnAtToy = "SpawnAtToy";
        public const string EmitStartParticles = "EmitStartParticles";
        public const string PlayBannerFromStart = "PlayBannerFromStart";
        public const string PlayBannerFromEnd = "PlayBannerFromEnd";
    }

    // The drop zones stay only on devices whose generation's name holds this (the game's device profile is a
    // pad's).
    public const string ZoneGenerationFragment = "iPad";

    // Log texts of the extras.
    public static class Logs
    {
        public const string LockTimedOut = "ParentLock: no answer in time, closed";
        public const string LockPassed = "ParentLock: passed";
    }
}
