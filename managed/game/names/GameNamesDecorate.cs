// The literal names of the decorate-and-bake scene, shared by its scripts, its builder and its cases.
public static class GameNamesDecorate
{
    public static class Children
    {
        public const string LandingTarget = "LandingTarget";
        // The machine's particle child, also the items' machine slot.
        public const string MachineParticles = "MachineParticles";
        public const string MachineStatus = "MachineStatus";
        public const string MachineDoor = "MachineDoor";
        // An item's marker, whose position the machine range and the drag ceiling use.
        public const string Marker = "Marker";
    }

    public static class Clips
    {
        public const string CarrierApproach = "Approach";
        public const string ReceiverReady = "Ready";
        public const string ReceiverAccept = "Accept";
        public const string ReceiverIdle = "Idle";
    }

    public static class Resources
    {
        public const string Dab = "Decorate/Dab";
    }

    public static class Messages
    {
        public const string EatFirstChild = "EatFirstChild";
    }

    public static class Logs
    {
        public const string Step = "PlacementSceneDirector: step ";
        public const string MachineStarted = "CookingMachine: started";
        public const string MachineInside = "CookingMachine: an item inside";
        public const string MachineRunning = "CookingMachine: running, empty";
    }
}
