using System.Reflection;
using System.Runtime.CompilerServices;

[assembly: AssemblyTitle("Assembly-HalvoScript-firstpass")]
[assembly: AssemblyVersion("0.0.0.0")]
// The game-code cases check the dialect scripts' inner state.
[assembly: InternalsVisibleTo("HalvoGameCases")]
