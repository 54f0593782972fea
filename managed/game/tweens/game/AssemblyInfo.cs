using System.Runtime.CompilerServices;

// The game-code cases check the game scripts' inner state.
[assembly: InternalsVisibleTo("HalvoTweenCases")]
[assembly: InternalsVisibleTo("HalvoGameCases")]
