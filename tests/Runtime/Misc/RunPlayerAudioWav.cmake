# Runs the player headless on the sample Data folder with --audio-wav: it must end with status 0, log the
# click's one-shot, and write a mix in which the checker finds the radio's tone by frequency and level.
#   cmake -DPLAYER=... -DCHECKER=... -DDATA=... -DWORK=... -P RunPlayerAudioWav.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --headless --frames 30 --screenshot audio.png --user-root ${WORK}
            --audio-wav ${WORK}/mix.wav
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
string(FIND "${output}${errors}" "SampleClick: played Click" click)
if(click EQUAL -1)
    message(FATAL_ERROR "The click's script did not play it")
endif()
execute_process(COMMAND ${CHECKER} ${WORK}/mix.wav RESULT_VARIABLE checked OUTPUT_VARIABLE report ERROR_VARIABLE problems)
message("${report}${problems}")
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "The mix does not hold the radio")
endif()
