# SPDX-License-Identifier: MIT
# Writes the program's QM_TEXT keys as the QT_TRANSLATE_NOOP lines that QM_TEXT stands for, so
# that lupdate finds them: lupdate does not expand macros. A key must be one string literal.
# Called with -DSOURCES=<file naming one source per line> -DOUTPUT=<file to write>.
file(STRINGS "${SOURCES}" sources)
set(keys "// Written by cmake/text_keys.cmake from the QM_TEXT keys of the sources; read by lupdate only.\n")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|h)$")
        continue()
    endif()
    file(READ "${source}" content)
    string(REGEX MATCHALL "QM_TEXT\\(\"([^\"\\\\]|\\\\.)*\"\\)" found "${content}")
    foreach(key IN LISTS found)
        # The context is QM_TEXT_CONTEXT of platform/QMLocalization.h.
        string(REGEX REPLACE "^QM_TEXT\\(" "QT_TRANSLATE_NOOP(\"Quillmere\", " key "${key}")
        string(APPEND keys "${key};\n")
    endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${keys}")
