# SPDX-License-Identifier: MIT
# The translations are current and complete: lupdate, run over the sources as update_translations
# runs it, leaves each .ts file as it is (no text is new and none is gone), and every text in it is
# translated and finished.
# Called with -DLUPDATE= -DLUPDATE_OPTIONS=a,b,... -DSOURCES= -DWORK_DIR= -DTS_FILES=a,b,...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "," ";" LUPDATE_OPTIONS "${LUPDATE_OPTIONS}")
string(REPLACE "," ";" TS_FILES "${TS_FILES}")

set(failures "")
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    set(updated "${WORK_DIR}/${name}")
    file(COPY_FILE "${ts}" "${updated}")
    execute_process(COMMAND "${LUPDATE}" -silent ${LUPDATE_OPTIONS} "@${SOURCES}" -ts "${updated}"
        RESULT_VARIABLE result COMMAND_ECHO NONE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}: ${result}")
    endif()
    file(READ "${ts}" before)
    file(READ "${updated}" after)
    if(NOT before STREQUAL after)
        execute_process(COMMAND diff -u "${ts}" "${updated}")
        string(APPEND failures "${name} does not list the program's texts; build update_translations and translate.\n")
    endif()
    # lupdate marks new texts unfinished and removes gone ones (-no-obsolete); hand edits may leave any.
    if(after MATCHES "type=\"(unfinished|vanished|obsolete)\"")
        string(APPEND failures "${name} has a text marked ${CMAKE_MATCH_1}.\n")
    endif()
    if(after MATCHES "<translation>[ \t\n]*</translation>|<translation/>")
        string(APPEND failures "${name} has an empty translation.\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
