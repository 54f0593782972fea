using System.Runtime.CompilerServices;

// The sprite cases read the sheets' and timers' inner state.
[assembly: InternalsVisibleTo("HalvoSpriteCases")]
// The sprite kit benchmark steps the timer's list directly.
[assembly: InternalsVisibleTo("SpriteKitBenchScripts")]
// The sprite control benchmark ticks the timer's list directly.
[assembly: InternalsVisibleTo("SpriteControlBenchScripts")]
[assembly: InternalsVisibleTo("HalvoFloorCases")]
