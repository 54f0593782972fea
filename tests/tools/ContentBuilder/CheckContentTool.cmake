# The content tool's refusals and its determinism, over a scratch folder with the build's Managed folder.
#   cmake -DTOOL=<halvo-content> -DMANAGED=<Managed folder> -DSCRATCH=<folder> -DFIXTURES=<dir of fixture
#         assemblies> -DGAME_DATA=<the game's Data folder the build wrote> -P CheckContentTool.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ContentToolChecks.cmake)

run_tool(2 "usage: halvo-content OUT")
run_tool(2 "usage: halvo-content OUT" ${SCRATCH}/a --no-such-option)
run_tool(2 "usage: halvo-content OUT" ${SCRATCH}/a --scenes Splash,)

prepare(${SCRATCH}/refused)
# Each refusal: the fixture, the scenes to build ("-": the whole content, written when it passes; a refusal
# in one scene's own pass needs only that scene, with the resources, and nothing is ever written), the text.
# The builders, the resources and the whole-folder reference check refuse before or after every scene.
set(refusals
    GameContentNoParents - "Game content not built: the builders: the scene \"Parents\" has no builder"
    GameContentAttic - "Game content not built: the builders: the builder AtticScene is for the scene \"Attic\", which is not in the scene list"
    GameContentHolderLink - "Game content not built: the field PivotZoomRig.origin on \"Pointer\" points at Transform \"Content Holder resources\", which nothing writes"
    GameContentSameLowerPath - "the resource path \"texts/TABLE\" is the path \"Texts/Table\" in lower case"
    GameContentCrossScene Splash,Floor "Game content not built: the field PivotZoomRig.origin on \"Rig\" points at Transform \"Splash\", which another scene holds (mainData)"
    GameContentGappedKitchen - "the steps of Kitchen/Gapped are not in the orders 0 to 1 (step Step2 has 2)"
    GameContentNarrowPizza - "the inner area holds 100 blobs 0.2 apart, the tool needs 151 inside the pizza"
    GameContentClearPainterMask - "the painter's mask has no paintable pixel, so the painting could never finish"
    GameContentTwoPairCookieBox - "2 cookies and 2 trays"
    GameContentNarrowSpread - "the spread area \"Narrow\" holds 16 blobs 0.8 apart, the tool needs 41"
    GameContentTiplessSpreader - "the spreading tool \"Tipless\" has no Tip child"
    GameContentSwappedLeverSpread MiniLeverSpread "MiniLeverSpread: the spreading tool is not in the first character's hand"
    GameContentFiveItemsTwoPhase MiniTwoPhase "MiniTwoPhase: the game ends only at delivery 6, the scene has 5 carried items"
    GameContentOneIngredientTwoPhase MiniTwoPhase "MiniTwoPhase: the button is revealed only once 2 ingredients are in, the scene has 1"
    GameContentShortProcessingTwoPhase MiniTwoPhase "MiniTwoPhase: the processing sprite needs 3 animations, it has 2"
    GameContentDeliverStirNoDrifting MiniDeliverStir "MiniDeliverStir: the pot needs at least one floating and one drifting piece, it holds 3 and 0"
    GameContentDeliverStirLooseTool MiniDeliverStir "MiniDeliverStir: the tool SecondTool is not held by a character, it could never be presented"
    GameContentDeliverStirLoneReactor MiniDeliverStir "MiniDeliverStir: the reacting character Reactor has no mover beside it, it would never react"
    GameContentStirServeBrokenChain MiniStirServe "MiniStirServe: the dropped item's animation 0 does not lead to an animation 1 that ends after the drop's fall"
    GameContentStirServeLoopingPour MiniStirServe "MiniStirServe: the pour target's animation never ends"
    GameContentStirServeFewSpots MiniStirServe "MiniStirServe: the scrub cycles reveal 36 spots until clean, the scene has 20"
    GameContentStirServeEndlessRub MiniStirServe "MiniStirServe: the rubbing tool's mode 2 never ends"
    GameContentPlacementCrumbAway - "lies out of the cloth's reach in depth"
    GameContentPlacementSlotlessItem - "Berry has 0 slots named for it, it needs one"
    GameContentPlacementLooseCloth - "the cloth is not held by the character named \"ToolCharacter\""
    GameContentFallingBasketId - "Basket4: its id is not one of 1 to 4 once"
    GameContentFallingStuckItem - "Item1 cannot fall: its body is missing or kinematic"
    GameContentFallingShelf - "\"Shelf\" stands in the items' plane"
    GameContentTransparentStepsMask - "the painter's mask is fully transparent, so the painting could never finish"
    GameContentUnmarkedCrank - "the crank assembly Steps/Unmarked lacks its \"SecondMark\"")
# The step scene's slots before its crank.
list(APPEND refusals
    GameContentStepSlotsFromOne - "Steps/BrokenSlots: its 3 slots are not the indices 0 to 2 (slot \"Slot2\" has 3)"
    GameContentStepSlotsGapped - "Steps/BrokenSlots: its 3 slots are not the indices 0 to 2 (slot \"Slot1\" has 5)"
    GameContentStepSlotsPlainGate - "the slot sequence Steps/BrokenSlots has no drop slot to press as its gate"
    GameContentStepSlotsAwakeCrank - "Steps/BrokenSlots: its final piece's DragRotator is awake before the turn"
    GameContentStepSlotsAwakeStacker - "Steps/BrokenSlots: its final piece's LayerStacker is awake before the turn"
    GameContentStepSlotsUnmarked - "the crank assembly Steps/BrokenSlots's final piece lacks its \"SecondMark\"")
# The four-station scene: a painter mask without paintable pixels, an assembly without its second mark, a lone
# delivery item.
list(APPEND refusals
    GameContentClearMaskStations - "the painter's mask has no paintable pixel, so the painting could never finish"
    GameContentMarklessAssembly - "Stations/Markless lacks its mark SecondMark"
    GameContentLoneDelivery - "the final station waits for exactly 2 deliveries, the scene has 1 items")
while(refusals)
    list(POP_FRONT refusals fixture scenes text)
    set(only)
    if(NOT scenes STREQUAL "-")
        set(only --scenes ${scenes})
    endif()
    run_tool(1 "${text}" ${SCRATCH}/refused --builders ${FIXTURES}/${fixture}.dll ${only})
    if(EXISTS ${SCRATCH}/refused/mainData)
        message(FATAL_ERROR "the refused build ${fixture} wrote a folder")
    endif()
endwhile()

# A build of some scenes checks them and writes nothing; one not in the list is refused.
run_tool(0 "" ${SCRATCH}/refused --scenes Splash,MiniCooking)
file(GLOB checked RELATIVE ${SCRATCH}/refused LIST_DIRECTORIES false ${SCRATCH}/refused/*)
if(checked)
    message(FATAL_ERROR "the check of two scenes wrote ${checked}")
endif()
run_tool(1 "Game content not built: the scene \"Attic\" asked for is not in the scene list" ${SCRATCH}/refused
         --scenes Splash,Attic)

# Two runs write the same bytes: this one, of the whole content into a folder of another path, and the
# build's own, which wrote the game's Data folder.
prepare(${SCRATCH}/second)
run_tool(0 "" ${SCRATCH}/second)
file(GLOB written RELATIVE ${SCRATCH}/second LIST_DIRECTORIES false ${SCRATCH}/second/*)
list(LENGTH written count)
if(count LESS 10)
    message(FATAL_ERROR "the build wrote only ${written}")
endif()
foreach(name ${written})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GAME_DATA}/${name} ${SCRATCH}/second/${name}
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "two runs wrote different ${name} (${GAME_DATA} and ${SCRATCH}/second)")
    endif()
endforeach()
