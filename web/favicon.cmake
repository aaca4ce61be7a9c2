# favicon.cmake - the page's favicon, inline in its one file: the page's shell with the icon's PNG
# as a data: URL in place of {{{ FAVICON }}}, and the program's version in place of {{{ VERSION }}}.
#
# Included by web/CMakeLists.txt twice. In the native build it names the icon (target
# valdorin_icon, file WEB_ICON): VALDORIN_ICON when set (any PNG), else the program's own icon at
# 32 pixels (data/icons).
# In the page's own build (EMSCRIPTEN) it makes the shell the page is built with (target
# valdorin_shell, file WEB_SHELL) with that icon in it.
# In script mode (cmake -DICON=png -DVERSION_FILE=v -DIN=shell -DOUT=shell -P favicon.cmake) it
# writes OUT, with the version the file VERSION_FILE holds.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${VERSION_FILE} VERSION)
  string(STRIP "${VERSION}" VERSION)
  file(READ ${ICON} hex HEX)
  set(digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(base64 "")
  # Three bytes (six hex digits) at a time become four base64 digits; the end is padded with '='.
  foreach(at RANGE 0 ${length} 6)
    if(at EQUAL length)
      break()
    endif()
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" bytes)
    math(EXPR bytes "${bytes} / 2")
    math(EXPR padding "3 - ${bytes}")
    foreach(i RANGE ${padding})
      if(NOT i EQUAL 0)
        string(APPEND group "00")
      endif()
    endforeach()
    math(EXPR value "0x${group}")
    foreach(shift 18 12 6 0)
      math(EXPR index "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${digits}" ${index} 1 digit)
      string(APPEND base64 "${digit}")
    endforeach()
    if(padding GREATER 0)
      string(LENGTH "${base64}" kept)
      math(EXPR kept "${kept} - ${padding}")
      string(SUBSTRING "${base64}" 0 ${kept} base64)
      foreach(i RANGE 1 ${padding})
        string(APPEND base64 "=")
      endforeach()
    endif()
  endforeach()
  file(READ ${IN} shell)
  string(REPLACE "{{{ FAVICON }}}" "data:image/png;base64,${base64}" shell "${shell}")
  string(REPLACE "{{{ VERSION }}}" "${VERSION}" shell "${shell}")
  file(WRITE ${OUT}.tmp "${shell}")
  file(RENAME ${OUT}.tmp ${OUT})
  return()
endif()

if(EMSCRIPTEN)
  # The page's own build: the shell with the icon the native build made (VALDORIN_ICON_PNG).
  set(VALDORIN_ICON_PNG "" CACHE FILEPATH "The favicon put into the page, from the native build")
  set(WEB_SHELL ${CMAKE_CURRENT_BINARY_DIR}/shell.html)
  add_custom_command(OUTPUT ${WEB_SHELL}
    COMMAND ${CMAKE_COMMAND} -DICON=${VALDORIN_ICON_PNG} -DVERSION_FILE=${VALDORIN_VERSION_FILE}
      -DIN=${CMAKE_CURRENT_SOURCE_DIR}/shell.html
      -DOUT=${WEB_SHELL} -P ${CMAKE_CURRENT_SOURCE_DIR}/favicon.cmake
    DEPENDS ${VALDORIN_ICON_PNG} ${CMAKE_CURRENT_SOURCE_DIR}/shell.html
      ${CMAKE_CURRENT_SOURCE_DIR}/favicon.cmake ${VALDORIN_VERSION_FILE}
    VERBATIM)
  add_custom_target(valdorin_shell DEPENDS ${WEB_SHELL})
  add_dependencies(valdorin_shell valdorin_version_files)
  return()
endif()

# The native build: the program's own icon at 32 pixels, unless one is given.
set(VALDORIN_ICON "" CACHE FILEPATH "The page's favicon, a PNG; empty: the program's icon")
if(VALDORIN_ICON)
  set(WEB_ICON ${VALDORIN_ICON})
else()
  set(WEB_ICON ${VALDORIN_ICONS}/valdorin-32.png)
endif()
add_custom_target(valdorin_icon)
