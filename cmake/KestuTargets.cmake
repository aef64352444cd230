# Shared compile settings for every target of the project.
function(kestu_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
endfunction()

# A static library of library code; compiled position-independent so it can go into the add-on.
function(kestu_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kestu_warnings(${name})
endfunction()

# One test program of the suite, registered with CTest under its subsystem's label(s).
# GUI tests run on the offscreen platform; every test gets temporary, runtime and component folders
# of its own (tests/support/isolated.sh), so that tests run at once never share a file. A long
# program runs as SHARDS tests (name/1, name/2, ...), each taking its share of the program's cases
# (GoogleTest's sharding), so that the suite spreads over the cores.
function(kestu_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "LABELS;SOURCES;DEPS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  kestu_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(environment QT_QPA_PLATFORM=offscreen KESTU_BUILD_DIR=${CMAKE_BINARY_DIR}
    KESTU_SOURCE_DIR=${PROJECT_SOURCE_DIR})
  foreach(shard RANGE 1 ${ARG_SHARDS})
    set(test_environment ${environment})
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
    else()
      set(test ${name}/${shard})
      math(EXPR index "${shard} - 1")
      list(APPEND test_environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    string(REPLACE "/" "." scratch ${test})
    add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/isolated.sh
      ${CMAKE_BINARY_DIR}/tests/scratch/${scratch} $<TARGET_FILE:${name}>)
    set_tests_properties(${test} PROPERTIES
      LABELS "${ARG_LABELS}"
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${test_environment}")
    if(ARG_FIXTURES)
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
  endforeach()
endfunction()
