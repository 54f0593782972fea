# Runs the player headless on the sample Data folder on the real clock and checks its delivered frame rate
# from its own frame times: refreshes may pass while a frame works (a loaded machine), but a refresh lost
# after a frame had ended is the link dropping it. A link that loses one firing refresh per frame (30 asked,
# 15 delivered) loses about two refreshes per frame; load alone loses a few at most.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerPacing.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 92 --headless --user-root ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
if(NOT status EQUAL 0)
    message("${output}${errors}")
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
if(NOT output MATCHES "Frame pacing: ([0-9]+) frames in ([0-9.]+) s, ([0-9.]+) fps delivered, ([0-9.]+) fps allowed by their work; ([0-9]+) refreshes lost to work, ([0-9]+) lost after it\n")
    message("${output}${errors}")
    message(FATAL_ERROR "The player did not report its frame pacing")
endif()
set(frames ${CMAKE_MATCH_1})
set(delivered ${CMAKE_MATCH_3})
set(allowed ${CMAKE_MATCH_4})
set(lost_after ${CMAKE_MATCH_6})
message("${CMAKE_MATCH_0}")
math(EXPR allowed_lost "${frames} / 5")
if(lost_after GREATER allowed_lost)
    message(FATAL_ERROR "The player lost ${lost_after} refreshes after its frames had ended (at most ${allowed_lost})")
endif()
# Whole fps: delivered at least 80 % of what the frames' work allowed.
string(REGEX REPLACE "\\..*" "" delivered_whole "${delivered}")
string(REGEX REPLACE "\\..*" "" allowed_whole "${allowed}")
math(EXPR delivered_least "${allowed_whole} * 4 / 5")
if(delivered_whole LESS delivered_least)
    message(FATAL_ERROR "The player delivered ${delivered} fps where its frames' work allowed ${allowed}")
endif()
