# The cooking and decorate-and-bake scenes' and the slot sequences' refusals: each fixture's content a flow
# could not finish, and the tool's refusal of it, with nothing written.
#   cmake -DTOOL=<halvo-content> -DMANAGED=<Managed folder> -DSCRATCH=<folder> -DFIXTURES=<dir of fixture
#         assemblies> -DGAME=<Cooking|Decorate|Slots> -P CheckCookingRefusals.cmake

include(${CMAKE_CURRENT_LIST_DIR}/ContentToolChecks.cmake)

set(refusals
    CookingNoUtensilSlot "MiniCooking: the station has no child \"UtensilSlot\""
    CookingBareDropArea "MiniCooking: the station's drop area has no collider"
    CookingNoLid "MiniCooking: the station needs exactly one StationLid"
    CookingTwoButtons "MiniCooking: the scene needs exactly one StationStartButton"
    CookingLooseVessel "MiniCooking: the vessel is not held by the two-clip character"
    CookingLooseUtensil "MiniCooking: the utensil is not held by the character"
    CookingDeafButton "MiniCooking: the start button needs a dispatcher, a collider and a sprite"
    CookingBowllessPiece "bowls of its key 99"
    CookingFourthKind "is of the dish kind 3"
    CookingStillPiece "needs a collider, a body and a clip"
    CookingNothingPoured "MiniCooking: the vessel gets no piece"
    CookingOtherContents "is not the poured kind"
    CookingNoIntro "MiniCooking: the stage display needs 3 stage pictures and the intro"
    CookingShortStage "MiniCooking: a stage picture needs a sprite of three animations"
    CookingShortIntro "MiniCooking: the intro picture needs a sprite of two animations"
    CookingEndlessIntro "MiniCooking: the intro's first animation never ends, so the station never starts"
    CookingNoSpawnPoints "MiniCooking: the spawner has no spawn points"
    CookingNoSecondKindPiece "MiniCooking: the spawner has no spawned piece for the kind 1"
    CookingStillLid "MiniCooking: the lid has no closing clip"
    CookingNoCelebration "MiniCooking: the director has no celebration emitter"
    DecorateHighLanding "MiniDecorate: a brought-in item stops at"
    DecorateLowCarrier "MiniDecorate: a carried item already lies on the target"
    DecorateFarApproach "never near enough the target to lower its item"
    DecorateNearWait "MiniDecorate: a waiting carrier already lowers its item"
    DecorateSlowCarrier "MiniDecorate: the carrier's idle clip would cut its moves short"
    DecorateSmallItem "MiniDecorate: an item holds 16 decorations, the game needs 21"
    DecorateFarMachine "MiniDecorate: the items lie out of the machine's reach"
    DecorateLowMachine "MiniDecorate: a landed item's marker is above the machine slot"
    DecorateHiddenReceiver "lies off the screen"
    DecorateDeepDab "is outside item 1's collider"
    DecorateOneLookDab "MiniDecorate: the decoration needs its script and a raw and a cooked look"
    SlotsNoSequence "the slot sequence Slots/Broken has no SlotSequence"
    SlotsNoGate "the slot sequence Slots/Broken has no drop slot to press as its gate"
    SlotsNoFinal "the slot sequence Slots/Broken has no final piece"
    SlotsAwakeCrank "the slot sequence Slots/Broken: its final piece's DragRotator is awake before the turn"
    SlotsGapped "its 3 slots are not the indices 0 to 2 (slot \"Slot1\" has 3)"
    SlotsTwice "its 3 slots are not the indices 0 to 2 (slot \"Slot2\" has 0)"
    SlotsBareSlot "its slot \"Slot0\" needs a collider to press, its sprite, its filled look and a picture")

# The cooking scene's checks run in its own pass, so its fixtures build the resources and that scene alone
# (and write nothing); the first is built whole, held to writing nothing all the same. The decorate-and-bake
# and slot fixtures are refused in the resources pass, before any scene.
set(scene_of_Cooking --scenes MiniCooking)
set(whole CookingNoUtensilSlot)

prepare(${SCRATCH})
while(refusals)
    list(POP_FRONT refusals fixture text)
    if(NOT fixture MATCHES "^${GAME}")
        continue()
    endif()
    set(only ${scene_of_${GAME}})
    list(FIND whole ${fixture} at)
    if(NOT at EQUAL -1)
        set(only)
    endif()
    run_tool(1 "Game content not built: ;${text}" ${SCRATCH} --builders ${FIXTURES}/GameContent${fixture}.dll ${only})
    if(EXISTS ${SCRATCH}/mainData)
        message(FATAL_ERROR "the refused build ${fixture} wrote a folder")
    endif()
endwhile()
