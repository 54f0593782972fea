using System.Runtime.CompilerServices;

// The sprite cases read the sheets' and timers' inner state.
[assembly: InternalsVisibleTo("HalvoSpriteCases")]
