using System.Reflection;

[assembly: AssemblyTitle("Assembly-CSharp")]
[assembly: AssemblyVersion("0.0.0.0")]

// The foundations' cases and benches start each run from a fresh process's statics.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoFloorCases")]
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoFloorBench")]
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("GameDataFuzzScripts")]
// The floor core's cases start from fresh statics too.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoFloorCoreCases")]
// The start-up, menu and collection cases point the manager at their own server.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoFloorLauncherCases")]
// The kitchen's cases start from the same fresh statics.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoKitchenCases")]
// The chocolate game's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoChocolateCases")]
// The lever-and-spread game's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoLeverSpreadCases")]
// The two-phase game's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoTwoPhaseCases")]
// The deliver-and-stir game's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoDeliverStirCases")]
// The stir-and-serve game's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoStirServeCases")]
// The step scene's and the shared step classes' cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoStepCases")]
// The four-station scene's cases.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("HalvoStationCases")]
