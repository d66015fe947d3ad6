# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the Depends of packwright-gui, the program of the same
# version and what dpkg-shlibdeps finds for the built module.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(PW_SHLIBDEPS dpkg-shlibdeps REQUIRED)
set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/gui-depends")
# dpkg-shlibdeps wants to run in a source folder; an empty control file is enough for it.
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${PW_SHLIBDEPS}" -O "${CPACK_PW_GUI_MODULE}"
  WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps on ${CPACK_PW_GUI_MODULE}: ${errors}")
endif()
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "packwright (= ${CPACK_PW_VERSION}), ${CMAKE_MATCH_1}")
