# embed.cmake - writes a C++ source that holds a file's bytes as an array, and their count.
# cmake -DINPUT=file -DOUTPUT=source.cpp -DHEADER=header.h -DNAME=ns::ARRAY [-DBYTES=n] -P embed.cmake
# defines `const uint8_t ARRAY[]` and `const size_t ARRAY_SIZE` in namespace ns, as HEADER declares
# them; with BYTES, a file of any other size is refused.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
if(DEFINED BYTES AND NOT size EQUAL BYTES)
  message(FATAL_ERROR "${INPUT}: ${size} bytes, not ${BYTES}")
endif()
string(REGEX MATCH "^(.*)::(.*)$" matched "${NAME}")
set(namespace ${CMAKE_MATCH_1})
set(array ${CMAKE_MATCH_2})
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
get_filename_component(from ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp "// ${from} as bytes, written by cmake/embed.cmake: do not edit.
#include \"${HEADER}\"

namespace ${namespace} {

const uint8_t ${array}[] = {
    ${bytes}0};
const size_t ${array}_SIZE = ${size};

}  // namespace ${namespace}
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
