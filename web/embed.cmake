# embed.cmake - writes the C++ source that holds a file's bytes as resource::BUILTIN.
# cmake -DINPUT=file -DOUTPUT=source.cpp -P embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// The build's VALDORIN.EXE, written by web/embed.cmake: do not edit.
#include \"resource.h\"

namespace resource {

const uint8_t BUILTIN[] = {
    ${bytes}0};
const size_t BUILTIN_SIZE = ${size};

}  // namespace resource
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
