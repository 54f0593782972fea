using System.Reflection;
using System.Runtime.CompilerServices;

[assembly: AssemblyTitle("Assembly-CSharp-firstpass")]
[assembly: AssemblyVersion("0.0.0.0")]
// The game-code cases check the tweens' and sprites' inner state.
[assembly: InternalsVisibleTo("HalvoTweenCases")]
[assembly: InternalsVisibleTo("HalvoGameCases")]
// The floor cases press as the device does: touches alone.
[assembly: InternalsVisibleTo("HalvoFloorCoreCases")]
