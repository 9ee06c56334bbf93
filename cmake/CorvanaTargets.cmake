# The settings every target of the project shares, and one way to add a test.

# Warnings for a target of ours; the sanitizer and fuzzing flags are set for
# the whole build in the top CMakeLists.txt.
function(corvana_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# A static library of one folder: its sources, its warnings, the project's
# root as the include root ("triangle/RowRecurrence.h"), and what it links.
#   corvana_library(NAME SOURCES a.cpp ... [LINKS lib ...] [HOT b.cpp ...])
# HOT sources are the per-row loops, built with -O3 (not in sanitizer builds,
# which keep their own optimisation level).
function(corvana_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;HOT" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  corvana_warnings(${name})
  if(ARG_HOT AND NOT CORVANA_SANITIZE)
    set_source_files_properties(${ARG_HOT} PROPERTIES COMPILE_OPTIONS -O3)
  endif()
endfunction()

# A test program and its ctest entry.
#   corvana_add_test(NAME SOURCES a.cpp ... LINKS lib ... [OFFSCREEN] [ENVIRONMENT "A=1;B=2"])
# OFFSCREEN runs it on Qt's offscreen platform, with no display.
function(corvana_add_test name)
  cmake_parse_arguments(ARG "OFFSCREEN" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  corvana_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_OFFSCREEN)
    list(PREPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  if(environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# Installs a file compressed with gzip -9n (no name, no time stamp, so that
# the same source gives the same bytes), as Debian wants manual pages and
# changelogs: corvana_install_gzipped(SOURCE DESTINATION [RENAME name.gz]).
function(corvana_install_gzipped source destination)
  cmake_parse_arguments(ARG "" "RENAME" "" ${ARGN})
  get_filename_component(name ${source} NAME)
  if(ARG_RENAME)
    set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${ARG_RENAME})
  else()
    set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  endif()
  get_filename_component(target_name ${gzipped} NAME)
  string(MAKE_C_IDENTIFIER "gzip_${target_name}" target)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND gzip -9n -c ${source} > ${gzipped}
                     DEPENDS ${source} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
