# Script mode: writes the bytes of IN as a string_view constant SYMBOL into OUT.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include <string_view>\nnamespace kevra::embedded {\nstatic const char ${SYMBOL}_bytes[] = {${body} 0};\nextern const std::string_view ${SYMBOL}(${SYMBOL}_bytes, ${size});\n}\n")
