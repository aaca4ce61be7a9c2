# version.cmake - the build's version, asked of tools/version.sh each time the build runs, and
# the files that show it, made again whenever it changes.
#
# Included by CMakeLists.txt: target valdorin_version (its header version.h), VALDORIN_VERSION_FILE
# (the version alone, for the build's other steps) and valdorin_versioned(IN OUT), the command
# that makes OUT from the template IN with @VALDORIN_FULL_VERSION@ in it (the target that uses OUT
# depends on valdorin_version_files).
# In script mode:
#   cmake -DTOP=src -DOUT=dir -P version.cmake  writes OUT/version.txt and OUT/version.h, each
#                                               touched only when what it says changes
#   cmake -DIN=t -DOUT=f -DVERSION_FILE=v [-DPROJECT_VERSION_MAJOR=...] -P version.cmake
#                                               OUT from the template IN
if(CMAKE_SCRIPT_MODE_FILE)
  if(IN)
    file(READ ${VERSION_FILE} VALDORIN_FULL_VERSION)
    string(STRIP "${VALDORIN_FULL_VERSION}" VALDORIN_FULL_VERSION)
    configure_file(${IN} ${OUT} @ONLY)
    return()
  endif()
  execute_process(COMMAND sh ${TOP}/tools/version.sh OUTPUT_VARIABLE VALDORIN_FULL_VERSION
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/version.sh found no version")
  endif()
  file(WRITE ${OUT}/version.txt.new "${VALDORIN_FULL_VERSION}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}/version.txt.new
    ${OUT}/version.txt)
  file(REMOVE ${OUT}/version.txt.new)
  configure_file(${TOP}/cmake/version.h.in ${OUT}/version.h @ONLY)  # rewritten only if changed
  return()
endif()

set(VALDORIN_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(VALDORIN_VERSION_FILE ${VALDORIN_GENERATED}/version.txt)
set(version_args -DTOP=${PROJECT_SOURCE_DIR} -DOUT=${VALDORIN_GENERATED}
  -DPROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DPROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  -DPROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH} -P ${CMAKE_CURRENT_LIST_FILE})
file(MAKE_DIRECTORY ${VALDORIN_GENERATED})
execute_process(COMMAND ${CMAKE_COMMAND} ${version_args} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the version could not be worked out")
endif()
add_custom_target(valdorin_version_files
  COMMAND ${CMAKE_COMMAND} ${version_args}
  BYPRODUCTS ${VALDORIN_VERSION_FILE} ${VALDORIN_GENERATED}/version.h
  VERBATIM)
add_library(valdorin_version INTERFACE)
target_include_directories(valdorin_version INTERFACE ${VALDORIN_GENERATED})
add_dependencies(valdorin_version valdorin_version_files)

function(valdorin_versioned in out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DVERSION_FILE=${VALDORIN_VERSION_FILE}
      -DPROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
      -DPROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
      -DPROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH} -P ${PROJECT_SOURCE_DIR}/cmake/version.cmake
    DEPENDS ${in} ${VALDORIN_VERSION_FILE} ${PROJECT_SOURCE_DIR}/cmake/version.cmake
    VERBATIM)
endfunction()
