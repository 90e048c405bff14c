# cmake -DIN=file -DOUT=file.inc -P bytes_to_inc.cmake: writes IN's bytes as
# a C array initializer.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
file(WRITE ${OUT}.tmp "${bytes}\n")
file(RENAME ${OUT}.tmp ${OUT})
