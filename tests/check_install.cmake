# SPDX-License-Identifier: MIT
# Installs the build into an empty prefix and checks that exactly the files a Linux desktop needs land
# there, that the menu entry names the installed program and icon, and that appstreamcli finds the
# metainfo and its menu entry in agreement.
# Called with -DBUILD_DIR= -DCONFIG= -DPREFIX= -DAPP_ID= -DBINDIR= -DDATADIR= -DMANDIR= -DMODULE= -DICON_SIZES=16,24,...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(icons "${DATADIR}/icons/hicolor")
set(expected
    "${BINDIR}/quillmere"
    "${MODULE}"
    "${DATADIR}/applications/${APP_ID}.desktop"
    "${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
    "${DATADIR}/doc/quillmere/copyright"
    "${DATADIR}/doc/quillmere/changelog.gz"
    "${MANDIR}/man1/quillmere.1.gz"
    "${DATADIR}/bash-completion/completions/quillmere"
    "${icons}/scalable/apps/${APP_ID}.svg")
string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "${icons}/${size}x${size}/apps/${APP_ID}.png")
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " expected "${expected}")
    string(REPLACE ";" "\n  " installed "${installed}")
    message(FATAL_ERROR "Installed files differ.\nExpected:\n  ${expected}\nInstalled:\n  ${installed}")
endif()

# The menu starts what Exec names through PATH, with the folder dropped on the entry or opened
# with it, and shows the icon theme's entry named by Icon. It claims no kind of file: it is never
# made the default handler for folders.
file(STRINGS "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" exec_line REGEX "^Exec=")
file(STRINGS "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" icon_line REGEX "^Icon=")
file(STRINGS "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" mime_line REGEX "^MimeType=")
if(mime_line)
    message(FATAL_ERROR "The menu entry claims ${mime_line}")
endif()
if(NOT exec_line STREQUAL "Exec=quillmere %f" OR NOT icon_line STREQUAL "Icon=${APP_ID}")
    message(FATAL_ERROR "The menu entry does not name the installed program and icon: ${exec_line} ${icon_line}")
endif()

execute_process(COMMAND appstreamcli validate-tree --no-net --explain "${PREFIX}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree failed: ${result}")
endif()
