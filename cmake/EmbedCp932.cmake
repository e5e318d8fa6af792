# cmake -DIN=TEXT -DOUT=FILE.inc -P EmbedCp932.cmake
# Converts a UTF-8 text file to CP932 and writes its bytes as a C array initialiser list.
# A character that CP932 cannot hold stops the build.
execute_process(COMMAND iconv -f UTF-8 -t CP932 ${IN} OUTPUT_FILE ${OUT}.cp932 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${IN} does not convert to CP932")
endif()
file(READ ${OUT}.cp932 hex HEX)
file(REMOVE ${OUT}.cp932)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x0a,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "${bytes}0x00\n")
