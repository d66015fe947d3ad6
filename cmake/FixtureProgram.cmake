# Small Windows programs the tests read and stamp, each built from one C file and one resource
# script with the mingw-w64 tools, in both builds. The tools are found here once.
find_program(FIXTURE_CC_X64 x86_64-w64-mingw32-gcc REQUIRED)
find_program(FIXTURE_RC_X64 x86_64-w64-mingw32-windres REQUIRED)
find_program(FIXTURE_CC_X86 i686-w64-mingw32-gcc REQUIRED)
find_program(FIXTURE_RC_X86 i686-w64-mingw32-windres REQUIRED)

# add_fixture_program(EXE SOURCE file.c RESOURCES file.rc [X86] [INCLUDE folders...]
#                     [OPTIONS compiler flags...] [LIBS libraries...] [DEPENDS files...])
# Builds EXE in its own folder; the script's folder and INCLUDE are searched for the files it names.
function(add_fixture_program exe)
  cmake_parse_arguments(PARSE_ARGV 1 arg "X86" "SOURCE;RESOURCES" "INCLUDE;OPTIONS;LIBS;DEPENDS")
  if(arg_X86)
    set(cc ${FIXTURE_CC_X86})
    set(rc ${FIXTURE_RC_X86})
  else()
    set(cc ${FIXTURE_CC_X64})
    set(rc ${FIXTURE_RC_X64})
  endif()
  get_filename_component(folder ${exe} DIRECTORY)
  get_filename_component(name ${exe} NAME_WE)
  get_filename_component(script_folder ${arg_RESOURCES} DIRECTORY)
  set(includes)
  foreach(dir ${script_folder} ${arg_INCLUDE})
    list(APPEND includes -I ${dir})
  endforeach()
  set(object ${folder}/${name}.res.o)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${exe}
    COMMAND ${rc} -O coff ${includes} -i ${arg_RESOURCES} -o ${object}
    COMMAND ${cc} ${arg_OPTIONS} -o ${exe} ${arg_SOURCE} ${object} ${arg_LIBS}
    WORKING_DIRECTORY ${folder}
    DEPENDS ${arg_SOURCE} ${arg_RESOURCES} ${arg_DEPENDS}
    COMMENT "Building the test program ${exe}"
    VERBATIM)
endfunction()
