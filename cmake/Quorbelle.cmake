# quorbelle_library(<target> [SUBFOLDERS <dirs>...] [DEPENDS <libs>...])
# A static library made of every source in the calling folder and the named subfolders.
function(quorbelle_library target)
  cmake_parse_arguments(ARG "" "" "SUBFOLDERS;DEPENDS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${ARG_SUBFOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${target} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  # CMake 3.25's moc step does not notice a header that appears in an existing build folder (the
  # link then misses its meta-object code): when the list of sources changed, make it run again.
  if(DEFINED CACHE{QUORBELLE_SOURCES_${target}} AND NOT "$CACHE{QUORBELLE_SOURCES_${target}}" STREQUAL "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  set(QUORBELLE_SOURCES_${target} "${sources}" CACHE INTERNAL "")
endfunction()

# quorbelle_test_folder(<name> [DESKTOP] [DEPENDS <libs>...])
# One GoogleTest program made of every *.cpp in the calling folder; every test is registered
# with CTest. Desktop tests need the private X display of scripts/with-test-display; the rest
# run on Qt's offscreen platform.
function(quorbelle_test_folder name)
  cmake_parse_arguments(ARG "DESKTOP" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE quorbelle_test_support ${ARG_DEPENDS})
  if(ARG_DESKTOP)
    set(labels desktop)
    set(env "QUORBELLE_TEST_DESKTOP=1")
    # They share one display, keyboard and clipboard: never two at once, even under ctest -j.
    set(serial TRUE)
  else()
    set(labels unit)
    set(serial FALSE)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${labels} ENVIRONMENT "${env}" TIMEOUT 120 RUN_SERIAL ${serial})
endfunction()

# quorbelle_scaled_desktop_tests(<program> TESTS <Suite.Name>... SCALES <factor>...)
# Runs those desktop tests of a test program once more at each toolkit scale factor: the screen
# then has more pixels than the windows have units. Each run is named <Suite.Name>.AtScale<factor>.
function(quorbelle_scaled_desktop_tests program)
  cmake_parse_arguments(ARG "" "" "TESTS;SCALES" ${ARGN})
  foreach(test ${ARG_TESTS})
    foreach(scale ${ARG_SCALES})
      add_test(NAME ${test}.AtScale${scale} COMMAND ${program} --gtest_filter=${test})
      set_tests_properties(${test}.AtScale${scale} PROPERTIES
        LABELS desktop
        ENVIRONMENT "QUORBELLE_TEST_DESKTOP=1;QT_SCALE_FACTOR=${scale}"
        TIMEOUT 120
        RUN_SERIAL TRUE)
    endforeach()
  endforeach()
endfunction()
