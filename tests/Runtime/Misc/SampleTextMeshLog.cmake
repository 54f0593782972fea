# Included by RunPlayerOnSampleData.cmake once the player ran: the sample text mesh's script logs, once
# each and in this order, the text it set and the font, the screen's size and what the font holds for 'A'
# at the text's size. Its entries are taken out of the output afterwards, so the checks that follow see
# only the other scripts' lines and the engine's.
set(text_prefix "SampleTextMesh: ")
set(text_entry "${text_prefix}[^\n]*\n \n\\(Filename: Runtime/ExportGenerated/DebugBindings Line: [0-9]+\\)\n")
string(REGEX MATCHALL "${text_prefix}[^\n]*" text_lines "${output}")
string(REGEX MATCHALL "${text_entry}" text_entries "${output}")
list(LENGTH text_lines text_logged)
list(LENGTH text_entries text_entry_count)
if(NOT text_logged EQUAL text_entry_count)
    message(FATAL_ERROR "A sample text line is not a script log entry: ${text_lines}")
endif()
set(text_expected "text \"Halvo\" in Arial" "Screen [0-9]+ x [0-9]+"
    "character A True, advance [1-9][0-9.]*, [1-9][0-9]* x [1-9][0-9]* pixels")
list(LENGTH text_expected text_expected_count)
if(NOT text_logged EQUAL text_expected_count)
    message(FATAL_ERROR "The sample text script logged ${text_logged} lines, not ${text_expected_count}: ${text_lines}")
endif()
math(EXPR text_last "${text_expected_count} - 1")
foreach(index RANGE 0 ${text_last})
    list(GET text_lines ${index} logged)
    list(GET text_expected ${index} expected)
    if(NOT logged MATCHES "^${text_prefix}${expected}$")
        message(FATAL_ERROR "The sample text script's line ${index} is \"${logged}\", expected \"${expected}\"")
    endif()
endforeach()
string(REGEX REPLACE "${text_entry}" "" output "${output}")
