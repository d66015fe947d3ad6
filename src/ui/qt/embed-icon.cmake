# Writes the bytes of an icon file into a C++ source: cmake -DINPUT=x.ico -DOUTPUT=x.cpp -P embed-icon.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; the dialog's window icon.\n#include <cstddef>\n\n"
  "extern const unsigned char ApplicationIconBytes[] = {\n${bytes}\n};\n"
  "extern const std::size_t ApplicationIconSize = ${size};\n")
