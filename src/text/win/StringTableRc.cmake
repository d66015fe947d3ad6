# Writes the STRINGTABLE resource script of the text table:
# cmake -DINPUT=TextTable.inc -DOUTPUT=Texts.rc -P StringTableRc.cmake
# The resource compiler reads C escapes in strings but wants "" for a quote, so \\ and \" of the
# table become the octal escapes \134 and \042, which both read alike.
file(READ ${INPUT} table)
string(REPLACE "\\\\" "\\134" table "${table}")
string(REPLACE "\\\"" "\\042" table "${table}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT} "// Generated from ${name}.\n#include <windows.h>\n\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n\n"
  "#define PW_PATH_SEPARATOR \"\\\\\"\n#define PW_TEXT(id, name, text) id, text\n\n"
  "STRINGTABLE\nBEGIN\n${table}END\n")
