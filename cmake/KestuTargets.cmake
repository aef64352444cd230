# Shared compile settings for every target of the project.
function(kestu_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
endfunction()

# Files compiled into a target as Qt resources. rcc's first format is asked for because the later
# ones record each file's modification time, so two checkouts of one commit would build different
# bytes; nothing here reads a resource's time.
function(kestu_add_resources target name)
  qt_add_resources(${target} ${name} ${ARGN} OPTIONS --format-version 1)
endfunction()

# Each module's headers are reached through an include root of its own in the build tree: a
# folder of links, one per header the module lists, under the path it is included by
# (include-roots/kestu-db/platform/db/Query.h -> src/platform/db/Query.h). A target sees a module's
# headers only when it links the module, so an include of a module it does not link fails to
# compile (the include_rule test checks every target). BASE is the folder include paths start
# from (src/ unless given). INTERNAL names the headers only the module's own sources include: they
# stay out of the root, so no other target can reach them.
function(kestu_include_root target)
  cmake_parse_arguments(ARG "" "BASE" "INTERNAL" ${ARGN})
  if(NOT ARG_BASE)
    set(ARG_BASE ${PROJECT_SOURCE_DIR}/src)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${target} SOURCES)
  set(first "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.h$" OR source IN_LIST ARG_INTERNAL)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE header)
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${ARG_BASE} OUTPUT_VARIABLE spelled)
    cmake_path(GET spelled PARENT_PATH folder)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${header} ${root}/${spelled} SYMBOLIC)
    if(NOT first)
      set(first ${spelled})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  # What the include rule's check includes to tell whether a target sees this module.
  set_property(GLOBAL APPEND PROPERTY KESTU_INCLUDE_ROOTS ${target})
  set_property(TARGET ${target} PROPERTY KESTU_PROBE_HEADER ${first})
endfunction()

# A static library of library code; compiled position-independent so it can go into the add-on.
# PUBLIC: what its headers include (a user of the module sees those too); PRIVATE: what only its
# sources include. DEPS is the same as PUBLIC. INTERNAL: headers of the module's own sources alone,
# kept out of its include root.
function(kestu_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INTERNAL;DEPS;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_INTERNAL})
  kestu_include_root(${name} INTERNAL ${ARG_INTERNAL})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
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

# The targets whose headers a target sees: itself, the targets it links, and what their headers
# need in turn (their PUBLIC links; a PRIVATE link passes on no headers); and those whose headers
# alone it takes without linking them, named in its KESTU_HEADERS_OF.
function(kestu_visible_modules target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  get_target_property(headers_of ${target} KESTU_HEADERS_OF)
  if(headers_of)
    list(APPEND queue ${headers_of})
  endif()
  list(PREPEND queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR current MATCHES "^\\$<" OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Called once every target exists: writes the include rule's probes (tests/layering), one per
# target of the project, asking the preprocessor with the target's own include path for one
# header of each module: found exactly for the modules the target sees.
function(kestu_include_rule_probes folder)
  file(REMOVE_RECURSE ${folder})
  get_property(modules GLOBAL PROPERTY KESTU_INCLUDE_ROOTS)
  kestu_code_targets(targets)
  foreach(target ${targets})
    kestu_visible_modules(${target} visible)
    set(probe "// ${target}: the modules whose headers it sees.\n")
    foreach(module ${modules})
      get_target_property(header ${module} KESTU_PROBE_HEADER)
      if(module IN_LIST visible)
        string(APPEND probe "#if !__has_include(\"${header}\")\n"
          "#error \"${target} links ${module} but does not see ${header}\"\n#endif\n")
      else()
        string(APPEND probe "#if __has_include(\"${header}\")\n"
          "#error \"${target} sees ${header} without linking ${module}\"\n#endif\n")
      endif()
    endforeach()
    file(WRITE ${folder}/${target}.cpp "${probe}")
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    file(GENERATE OUTPUT ${folder}/${target}.rsp
      CONTENT "$<$<BOOL:${includes}>:-I$<JOIN:${includes},\n-I>>\n")
  endforeach()
endfunction()
