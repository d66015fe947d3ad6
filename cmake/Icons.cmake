# The programs' icons are drawn by the build (scripts/draw-icons.py) into ${CMAKE_BINARY_DIR}/icons:
# installer.ico, packwright.ico, tessel.ico and the test-*.ico/.cur variety. Target "icons" makes them.
set(PW_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(PW_ICON_FILES
  installer.ico packwright.ico tessel.ico test-legacy.ico test-modern.ico
  test-plus4bit.ico test-no48x24.ico test-png48x24.ico test-duplicate.ico test-bitcount0.ico
  test-with256png.ico test-cursor.cur test-truncated.ico)
list(TRANSFORM PW_ICON_FILES PREPEND ${PW_ICON_DIR}/ OUTPUT_VARIABLE PW_ICON_PATHS)
get_filename_component(PW_DRAW_ICONS ${CMAKE_CURRENT_LIST_DIR}/../scripts/draw-icons.py ABSOLUTE)
add_custom_command(OUTPUT ${PW_ICON_PATHS}
  COMMAND ${Python3_EXECUTABLE} ${PW_DRAW_ICONS} ${PW_ICON_DIR}
  DEPENDS ${PW_DRAW_ICONS} ${CMAKE_CURRENT_LIST_DIR}/../scripts/icofile.py
  COMMENT "Drawing icons")
add_custom_target(icons ALL DEPENDS ${PW_ICON_PATHS})
