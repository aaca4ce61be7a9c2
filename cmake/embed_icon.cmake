# embed_icon.cmake - writes the C++ source that holds the window's icon pixels as window_icon::RGBA.
# cmake -DINPUT=valdorin-48.rgba -DSIDE=48 -DOUTPUT=source.cpp -P embed_icon.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR expected "${SIDE} * ${SIDE} * 8")
if(NOT digits EQUAL expected)
  message(FATAL_ERROR "${INPUT}: not ${SIDE} x ${SIDE} RGBA pixels")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// The window's icon, written by cmake/embed_icon.cmake from drawart's pixels: do not edit.
#include \"window_icon.h\"

namespace window_icon {

const int SIDE = ${SIDE};
const uint8_t RGBA[] = {
    ${bytes}};

}  // namespace window_icon
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
