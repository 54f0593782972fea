using System.Runtime.CompilerServices;

// The content probe reads the dispatchers' registry to see that stored prefabs never wake.
[assembly: InternalsVisibleTo("GameContentProbe")]
