// The literal names of the floor's core (customers, order bubbles, the arrival gate, the floor controller,
// chairs, plates and washing places), shared by their scripts, their builders and their cases.
public static class GameNamesFloorCore
{
    // Children the floor's core finds by name.
    public static class Children
    {
        // A customer's pose holder (its descendants' sprites play the pose) and the point its bubble goes to.
        public const string PoseHolder = "Pose";
        public const string BubbleMarker = "BubbleMarker";
        // A washing place's highlight, lit while a dirty plate is held.
        public const string WashHighlight = "Highlight";
        // The floor's groups: chairs (named the prefix and their id, from 1), plates, washing places.
        public const string Chairs = "Chairs";
        public const string ChairPrefix = "Chair";
        public const int FirstChairId = 1;
        public const string Plates = "Plates";
        public const string PlatePrefix = "Plate";
        public const string WashPlaces = "WashPlaces";
        public const string WashPlacePrefix = "Wash";
        // The three special floor objects that lead to the mini-games no customer gets.
        public const string FallingDoor = "FallingDoor";
        public const string DecorateDoor = "DecorateDoor";
        public const string PlacementDoor = "PlacementDoor";
    }

    // Legacy clip names of the gate beyond its arrival and leaving clips.
    public static class Clips
    {
        public const string GateThird = "GateWave";
        public const string GateLight = "GateLight";
    }

    // Methods reached by name: delayed calls, clip events and tween completions.
    public static class Messages
    {
        public const string SpawnTick = "SpawnTick";
        public const string ShowCustomer = "ShowCustomer";
        public const string PlayLights = "PlayLights";
        public const string PlayThirdClip = "PlayThirdClip";
        public const string OnCustomerReachedChair = "OnCustomerReachedChair";
        public const string Show = "Show";
        public const string Hide = "Hide";
    }

    // The animations of the plates' and washing places' sprites.
    public static class Animations
    {
        public const string Plate = "Plate";
        public const string WashCount = "Count";
        public const string Pose = "Pose";
        // A plate's frames: the clean plate, the dirty plate.
        public const int CleanFrame = 0;
        public const int DirtyFrame = 1;
    }

    // Log texts of the floor's core.
    public static class Logs
    {
        public const string ForcedGameType = "FloorController: the game type suffix is now ";
        public const string UnknownForcedGameType = "FloorController: no game type is named ";
        public const string NoPrefab = "FloorController: no customer prefab at ";
        public const string NoCustomerComponent = "FloorController: the prefab holds no customer: ";
        public const string NoPools = "FloorController: every animal or game type is on the floor, no customer this time";
    }
}
