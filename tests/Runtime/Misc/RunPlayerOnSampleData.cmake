# Runs the player on the sample Data folder for a few frames: it must end with status 0, print the sample
# script's log lines, load built-in resources by name from the folder's built-in resources file, and leave
# a screenshot in the Documents folder of a fresh user root that shows each camera's clear colour in its
# viewport and the sample meshes drawn where the cameras' matrices put them, lit by the level's light,
# ambient colour and fog; the GUI script's label and button show their text colour inside their rectangles
# and nowhere else.
# With HALVO_GL_CHECK in the environment the player checks every GL call and must report no GL error.
# With DEVICE_LINE the player must print that line (the device it made); CHECK_OPTIONS go to the checker.
# With FIXED_DELTA the frames run at that fixed delta (--fixed-delta), and the player must report its clock.
#   cmake -DPLAYER=... -DCHECKER=... -DDATA=... -DWORK=... -DWIDTH=... -DHEIGHT=... [-DDEVICE_LINE=...]
#         [-DCHECK_OPTIONS=...] [-DFIXED_DELTA=...] -P RunPlayerOnSampleData.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(builtins
    Mesh:Cube.fbx Mesh:New-Sphere.fbx Mesh:New-Capsule.fbx Mesh:New-Cylinder.fbx Mesh:New-Plane.fbx
    Material:Default-Diffuse.mat Material:Font.mat Texture2D:Soft.psd
    # The built-in GUI skin, bound to the engine's GUISkin class as it loads, and one of its textures.
    MonoBehaviour:GameSkin/GameSkin.guiskin Texture2D:GameSkin/button.png)
set(builtin_options)
foreach(builtin ${builtins})
    list(APPEND builtin_options --load-builtin ${builtin})
endforeach()
set(delta_options)
if(FIXED_DELTA)
    set(delta_options --fixed-delta ${FIXED_DELTA})
endif()
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 4 --screenshot sample.png --user-root ${WORK} ${builtin_options}
            ${delta_options}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
if(FIXED_DELTA AND NOT output MATCHES "Fixed delta ${FIXED_DELTA} s: game time [0-9.]+ s, real time [0-9.]+ s\n")
    message(FATAL_ERROR "The player did not report the clock of its fixed delta ${FIXED_DELTA}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SampleTextMeshLog.cmake)
# The sample level's script logs through Debug.Log: it wakes, gives the screen's size, starts (painting
# its checker, and with the quad it builds: its vertex and submesh counts, bounds and strip) and reports its
# first three updates in consecutive frames, each line once and in this order; each update moves its object from the
# origin by (0.5, 1, 0) through its transform. A script log entry is its text, a
# blank stack line and the binding's source line.
set(script_prefix "SampleBehaviour: ")
set(script_entry "${script_prefix}[^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n")
string(REGEX MATCHALL "${script_prefix}[^\n]*" script_lines "${output}")
string(REGEX MATCHALL "${script_entry}" script_entries "${output}")
list(LENGTH script_lines logged_count)
list(LENGTH script_entries entry_count)
if(NOT logged_count EQUAL entry_count)
    message(FATAL_ERROR "A sample script line is not a script log entry: ${script_lines}")
endif()
# At its start it gives the screen's size: the device profile's screen in pixels.
file(READ ${DATA}/DeviceProfile.json profile)
string(JSON screen_points_width GET "${profile}" screenBounds width)
string(JSON screen_points_height GET "${profile}" screenBounds height)
string(JSON screen_scale GET "${profile}" scale)
math(EXPR screen_width "${screen_points_width} * ${screen_scale}")
math(EXPR screen_height "${screen_points_height} * ${screen_scale}")
set(expected_messages "Awake" "Screen ${screen_width} x ${screen_height}" "Start"
    "painted the 64 x 64 checker, loaded a 3 x 2 image \\(True\\)"
    "Mesh 4 vertices, 1 submesh, bounds Center: \\(0\\.5, 0\\.5, 0\\.0\\), Extents: \\(0\\.5, 0\\.5, 0\\.0\\), strip 3,1,2,0"
    "Update 1 in frame ([0-9]+) at \\(0\\.5, 1\\.0, 0\\.0\\)"
    "Update 2 in frame ([0-9]+) at \\(1\\.0, 2\\.0, 0\\.0\\)" "Update 3 in frame ([0-9]+) at \\(1\\.5, 3\\.0, 0\\.0\\)")
list(LENGTH expected_messages expected_count)
if(NOT logged_count EQUAL expected_count)
    message(FATAL_ERROR "The sample script logged ${logged_count} lines, not ${expected_count}: ${script_lines}")
endif()
set(previous_frame)
math(EXPR last_index "${expected_count} - 1")
foreach(index RANGE 0 ${last_index})
    list(GET script_lines ${index} logged)
    list(GET expected_messages ${index} expected)
    if(NOT logged MATCHES "^${script_prefix}${expected}$")
        message(FATAL_ERROR "The sample script's line ${index} is \"${logged}\", expected \"${expected}\"")
    endif()
    if(CMAKE_MATCH_1)
        if(previous_frame)
            math(EXPR next_frame "${previous_frame} + 1")
            if(NOT CMAKE_MATCH_1 EQUAL next_frame)
                message(FATAL_ERROR "The sample script's updates are not in consecutive frames: ${script_lines}")
            endif()
        endif()
        set(previous_frame ${CMAKE_MATCH_1})
    endif()
endforeach()
# The script's Console.Write reaches the engine's console, once, as written.
string(REGEX MATCHALL "Sample console: written by Console\\.Write\n" console_lines "${output}")
list(LENGTH console_lines console_count)
if(NOT console_count EQUAL 1)
    message(FATAL_ERROR "The sample script's console line was printed ${console_count} times, not once")
endif()
if(DEFINED ENV{HALVO_GL_CHECK} AND NOT "$ENV{HALVO_GL_CHECK}" STREQUAL "0")
    if(NOT output MATCHES "GL check mode: every GL call is followed by glGetError\n")
        message(FATAL_ERROR "HalvoPlayer did not turn the GL check mode on")
    endif()
    if("${output}${errors}" MATCHES "GL error 0x")
        message(FATAL_ERROR "HalvoPlayer made a GL error on the sample data")
    endif()
endif()
# The eased object's first three updates, along its ease-in-out curve.
string(REGEX MATCHALL "SampleEase: [^\n]*" ease_lines "${output}")
if(NOT ease_lines STREQUAL "SampleEase: update 1 eased to 0.3125;SampleEase: update 2 eased to 1.0000;SampleEase: update 3 eased to 1.6875")
    message(FATAL_ERROR "The eased object logged ${ease_lines}")
endif()
# The spinner's clip event called its script's OnSpin once in the short run, with the event's int.
string(REGEX MATCHALL "SampleSpinner: [^\n]*" spinner_lines "${output}")
if(NOT spinner_lines STREQUAL "SampleSpinner: OnSpin 1, spin 1")
    message(FATAL_ERROR "The spinner logged ${spinner_lines}")
endif()
# The fountain's burst reached the floor, and its script heard of it once.
string(REGEX MATCHALL "SampleFountain: [^\n]*" fountain_lines "${output}")
if(NOT fountain_lines STREQUAL "SampleFountain: OnParticleCollision with Floor")
    message(FATAL_ERROR "The fountain logged ${fountain_lines}")
endif()
# The GUI script's first drawn frame runs through the GUI manager: its layout pass, then its repaint.
string(REGEX MATCHALL "SampleGUI: [^\n]*" gui_lines "${output}")
if(NOT gui_lines STREQUAL "SampleGUI: Layout;SampleGUI: Repaint")
    message(FATAL_ERROR "The GUI script logged ${gui_lines}")
endif()
# The walker's first move landed its character controller on the floor's collider, logged once.
string(REGEX MATCHALL "SampleWalker: [^\n]*" walker_lines "${output}")
if(NOT walker_lines STREQUAL "SampleWalker: flags Below, grounded True")
    message(FATAL_ERROR "The walker logged ${walker_lines}")
endif()
# The managed sprites got their quads of one shared mesh, highest quad first.
string(REGEX MATCHALL "SampleManagedSprites: [^\n]*" managed_sprite_lines "${output}")
if(NOT managed_sprite_lines STREQUAL "SampleManagedSprites: 2 sprites on quads 9 and 8 of one mesh")
    message(FATAL_ERROR "The managed sprites logged ${managed_sprite_lines}")
endif()
# The sample script's value tween from 0 to 1 over 0.05 s says each step and its end; at a fixed delta its
# steps are known (the first two frames after the load take the standard 0.02 s), otherwise it must at
# least start at 0 and never pass 1.
string(REGEX MATCHALL "SampleTween: [^\n]*" tween_lines "${output}")
if(FIXED_DELTA STREQUAL "0.015625")
    if(NOT tween_lines STREQUAL "SampleTween: step 0.000;SampleTween: step 0.400;SampleTween: step 0.800;SampleTween: step 1.000;SampleTween: end")
        message(FATAL_ERROR "The sample tween logged ${tween_lines}")
    endif()
elseif(NOT tween_lines MATCHES "^SampleTween: step 0\\.000" OR tween_lines MATCHES "step 1\\.[0-9]*[1-9]")
    message(FATAL_ERROR "The sample tween logged ${tween_lines}")
endif()
# The sample cube's position tween back to its stored place ended before the screenshot's frame, and its
# end message said where the cube arrived: its goal.
string(REGEX MATCHALL "SampleCubeTween: [^\n]*" cube_tween_lines "${output}")
if(NOT cube_tween_lines STREQUAL "SampleCubeTween: the cube arrived at (-1.3, 0.5, 0.0)")
    message(FATAL_ERROR "The sample cube's tween logged ${cube_tween_lines}")
endif()
# The sheet quad's persistent sheet got its picture from the text asset, decoded once at its size.
string(REGEX MATCHALL "Sheet texture loaded: [^\n]*" sheet_lines "${output}")
if(NOT sheet_lines STREQUAL "Sheet texture loaded: 16 x 8")
    message(FATAL_ERROR "The sheet loader logged ${sheet_lines}")
endif()
# The collection-sprite panel: the sprite shows definition 1 of its two, the bar half its length, and the
# text all its glyphs, in a box worked out from the font's character info that the checker is handed.
string(REGEX MATCHALL "SampleSprites2D: [^\n]*" sprites2d_lines "${output}")
if(NOT sprites2d_lines MATCHES "^SampleSprites2D: sprite shows definition 1 of 2;SampleSprites2D: bar 100 of 200 pixels;SampleSprites2D: text box (-?[0-9]+ -?[0-9]+ -?[0-9]+ -?[0-9]+), 8 glyphs$")
    message(FATAL_ERROR "The collection-sprite panel logged ${sprites2d_lines}")
endif()
set(ENV{HALVO_SAMPLE_SPRITES2D_TEXT_BOX} "${CMAKE_MATCH_1}")
# The sample script built the tile map on its first update and lit the sprite batch, once.
string(REGEX MATCHALL "SampleTileParts: [^\n]*" tile_lines "${output}")
if(NOT tile_lines STREQUAL "SampleTileParts: map of 1 partition and 52 vertices, batch of 12 vertices")
    message(FATAL_ERROR "The tile parts logged ${tile_lines}")
endif()
# The sample's playing sprite control finished its four frames before the run's end and said so once (at a
# fixed delta; at the real clock the run may end first).
string(REGEX MATCHALL "Sprite animation done\n" sprite_done_lines "${output}")
list(LENGTH sprite_done_lines sprite_done_count)
if(FIXED_DELTA AND NOT sprite_done_count EQUAL 1)
    message(FATAL_ERROR "The sample's sprite control logged its completion ${sprite_done_count} times")
endif()
# The sample starts clean: no engine error or warning (each ends with its source file) on the way; the
# script's own log entries are the only ones allowed.
string(REGEX REPLACE "${script_entry}" "" engine_output "${output}")
# The collection-sprite panel's lines, checked above.
string(REGEX REPLACE "SampleSprites2D: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleEase: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleClick: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleSpinner: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleCrate: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleFountain: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleGUI: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleWalker: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleTileParts: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleTween: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "SampleCubeTween: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "(Loading sheet texture|Sheet texture loaded:) [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
string(REGEX REPLACE "Sprite animation done\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
# The cube's press receiver says where the cube is on the screen, and the sprite timer it started stepped.
string(REGEX MATCHALL "SampleCubePress: [^\n]*" cube_press_lines "${output}")
if(NOT cube_press_lines MATCHES "^SampleCubePress: cube at [0-9]+, [0-9]+ of ${WIDTH} x ${HEIGHT};SampleCubePress: the sprite timer stepped$")
    message(FATAL_ERROR "The cube's press receiver logged ${cube_press_lines}")
endif()
string(REGEX REPLACE "SampleCubePress: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
# The managed sprites' line, checked above.
string(REGEX REPLACE "SampleManagedSprites: [^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n" "" engine_output "${engine_output}")
if("${engine_output}${errors}" MATCHES "\\(Filename: ")
    message(FATAL_ERROR "HalvoPlayer logged an error or warning on the sample data")
endif()
if(DEVICE_LINE AND NOT output MATCHES "${DEVICE_LINE}\n")
    message(FATAL_ERROR "HalvoPlayer did not print \"${DEVICE_LINE}\"")
endif()
if(NOT output MATCHES "Initialize engine version: 4.0.0f7\n")
    message(FATAL_ERROR "HalvoPlayer did not print the version line")
endif()
foreach(builtin ${builtins})
    string(REPLACE ":" ";" parts ${builtin})
    list(GET parts 0 class)
    list(GET parts 1 name)
    string(REGEX REPLACE "\\.[^.]*$" "" object_name ${name})
    if(NOT output MATCHES "Built-in resource ${class} ${name}: ${class} \"${object_name}\"\n")
        message(FATAL_ERROR "HalvoPlayer did not load the built-in ${class} ${name}")
    endif()
endforeach()
if(NOT output MATCHES "Built-in resource MonoBehaviour GameSkin/GameSkin.guiskin runs HalvoEngine.GUISkin\n")
    message(FATAL_ERROR "HalvoPlayer's built-in skin did not bind to the engine's GUISkin class")
endif()
set(shot ${WORK}/Documents/sample.png)
if(NOT EXISTS ${shot})
    message(FATAL_ERROR "HalvoPlayer wrote no screenshot at ${shot}")
endif()
file(READ ${shot} header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "The screenshot is not a PNG file")
endif()
execute_process(
    COMMAND ${CHECKER} ${CHECK_OPTIONS} ${shot} ${WIDTH} ${HEIGHT}
    RESULT_VARIABLE check_status
    OUTPUT_VARIABLE check_output
    ERROR_VARIABLE check_errors
    TIMEOUT 60
)
message("${check_output}${check_errors}")
if(NOT check_status EQUAL 0)
    message(FATAL_ERROR "The screenshot does not show the sample level's cameras")
endif()
file(REMOVE_RECURSE ${WORK})
