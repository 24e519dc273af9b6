# Turns resources/strings.tsv into a C++ source holding its bytes.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR count "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUT} "#include <cstddef>\nnamespace ionwright::detail {\nextern const unsigned char kStringResources[] = {${body}0x00};\nextern const std::size_t kStringResourcesSize = ${count};\n}\n")
