# Helpers shared by every folder of the build.

# Adds DIR when it holds a CMakeLists.txt.
function(gm_add_subdir_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every direct child folder of DIR (or of the current folder) that holds a CMakeLists.txt,
# in name order.
function(gm_add_subdirs)
  set(base ${CMAKE_CURRENT_SOURCE_DIR})
  set(prefix "")
  if(ARGC GREATER 0)
    set(base ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV0})
    set(prefix "${ARGV0}/")
  endif()
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${prefix}${child})
    endif()
  endforeach()
endfunction()

# gm_library(NAME [DEPS lib...] [PKG pkg-config-module...])
# A static library of every .cpp in the current folder. Sources include headers by their
# path from the project root ("engine/core/RefList.h").
function(gm_library name)
  cmake_parse_arguments(GL "" "" "DEPS;PKG" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    set(scope INTERFACE)
  endif()
  target_link_libraries(${name} ${scope} Threads::Threads ${GL_DEPS})
  if(name MATCHES "^platform_")
    set_property(GLOBAL APPEND PROPERTY GM_PLATFORM_LIBS ${name})
  endif()
  foreach(pkg IN LISTS GL_PKG)
    string(MAKE_C_IDENTIFIER ${pkg} id)
    if(NOT TARGET PkgConfig::GM_${id})
      pkg_check_modules(GM_${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${name} ${scope} PkgConfig::GM_${id})
  endforeach()
endfunction()

# Test code is compiled without optimisation: the code under test comes optimised from its
# libraries, and test bodies full of assertion macros build several times faster this way.
# Only the libraries need libFuzzer's coverage hooks.
function(gm_test_compile_options target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  if(GM_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  set_property(GLOBAL APPEND PROPERTY GM_TEST_TARGETS ${target})
endfunction()

# gm_sanitized_hot_sources(file...): sources of the current folder whose arithmetic the tests
# spend most of their time in (matrix products, the packer's search) are optimised fully in
# the sanitized builds too, where the rest builds lightly; the sanitizers check them all the same.
function(gm_sanitized_hot_sources)
  if(GM_SANITIZE OR GM_FUZZ)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O2 SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# gm_test_source_library(TARGET): a test that names one of the sources of the static library
# TARGET links the library instead of compiling the source again.
function(gm_test_source_library target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    string(MAKE_C_IDENTIFIER "gm_test_shared_${rel}" objects)
    set_property(GLOBAL PROPERTY ${objects}_library ${target})
  endforeach()
endfunction()

# The seconds tests/test-costs.txt gives the test program NAME in OUT (OUT is left as it is
# for a program the file does not name).
function(gm_test_cost name out)
  get_property(costs GLOBAL PROPERTY GM_TEST_COSTS)
  if(NOT costs)
    file(STRINGS ${PROJECT_SOURCE_DIR}/tests/test-costs.txt costs REGEX "^[A-Za-z0-9_]+ [0-9]+$")
    set_property(GLOBAL PROPERTY GM_TEST_COSTS ${costs})
  endif()
  list(FILTER costs INCLUDE REGEX "^${name} ")
  if(costs)
    string(REGEX REPLACE "^[^ ]+ " "" seconds "${costs}")
    set(${out} ${seconds} PARENT_SCOPE)
  endif()
endfunction()

# gm_test(NAME LABEL label... SOURCES file... [DEPS lib...] [ENV VAR=value] [SHARDS n] [SERIAL])
# One GoogleTest executable; each test case becomes a CTest test carrying every LABEL (with
# GM_TEST_PER_PROGRAM, the program is one CTest test that runs all its cases in one process:
# quicker where starting a sanitized process costs more than most cases; SHARDS splits a long
# program's cases into n CTest tests NAME/0.., GoogleTest's shards, that run side by side).
function(gm_test name)
  cmake_parse_arguments(GT "SERIAL" "TIMEOUT;SHARDS" "LABEL;SOURCES;DEPS;ENV" ${ARGN})
  if(NOT GT_TIMEOUT)
    set(GT_TIMEOUT 120)
  endif()
  # Every test source builds once: those of a tool's libraries come from the library; those
  # from other folders (shared fixtures) and those of this folder that a second test names
  # become object libraries that each test naming them links.
  set(sources "")
  set(shared "")
  foreach(src IN LISTS GT_SOURCES)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR ${path} NORMALIZE local)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    string(MAKE_C_IDENTIFIER "gm_test_shared_${rel}" objects)
    get_property(library GLOBAL PROPERTY ${objects}_library)
    if(library)
      list(APPEND shared ${library})
      continue()
    endif()
    # The first test that names a source of its own folder compiles it itself.
    get_property(owner GLOBAL PROPERTY ${objects}_owner)
    if(local AND NOT owner AND NOT TARGET ${objects})
      set_property(GLOBAL PROPERTY ${objects}_owner ${name} ${src})
      list(APPEND sources ${src})
      continue()
    endif()
    if(NOT TARGET ${objects})
      add_library(${objects} OBJECT ${path})
      target_link_libraries(${objects} PUBLIC ${GT_DEPS} gm_test_main)
      gm_test_compile_options(${objects})
      if(owner)
        # The first test links the objects now instead, and they keep its definitions.
        list(GET owner 0 owner_test)
        list(GET owner 1 owner_src)
        get_target_property(owner_sources ${owner_test} SOURCES)
        list(REMOVE_ITEM owner_sources ${owner_src})
        set_property(TARGET ${owner_test} PROPERTY SOURCES ${owner_sources})
        target_link_libraries(${owner_test} PRIVATE ${objects})
        target_compile_definitions(${objects} PRIVATE $<TARGET_PROPERTY:${owner_test},COMPILE_DEFINITIONS>)
      endif()
    endif()
    list(APPEND shared ${objects})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${GT_DEPS} ${shared} gm_test_main)
  gm_test_compile_options(${name})
  target_compile_definitions(${name} PRIVATE GM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # The headless environment (offscreen video, null sound, GM_HEADLESS) is set by the
  # shared test main; ENV adds one variable (gtest_discover_tests keeps only one).
  # The longer a test may take, the earlier CTest starts it (until it has timed a run), so
  # that no long test is left alone at the end of a parallel run.
  # Programs of tests/test-costs.txt are ordered by their seconds there.
  set(cost ${GT_TIMEOUT})
  if(GM_TEST_PER_PROGRAM)
    gm_test_cost(${name} cost)
    if(GT_SHARDS)
      math(EXPR cost "${cost} / ${GT_SHARDS} + 1")
    endif()
  endif()
  list(GET GT_LABEL 0 first_label)
  set(props LABELS ${first_label} COST ${cost})
  if(GT_ENV)
    list(APPEND props ENVIRONMENT ${GT_ENV})
  endif()
  # SERIAL: no other test runs beside it (one that moves the one pointer of a shared display).
  if(GT_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(GM_TEST_PER_PROGRAM)
    math(EXPR program_timeout "${GT_TIMEOUT} * 10")
    if(GT_SHARDS)
      math(EXPR last "${GT_SHARDS} - 1")
      foreach(shard RANGE ${last})
        set(env ${GT_ENV} GTEST_TOTAL_SHARDS=${GT_SHARDS} GTEST_SHARD_INDEX=${shard})
        add_test(NAME ${name}/${shard} COMMAND ${name})
        set_tests_properties(${name}/${shard} PROPERTIES LABELS "${GT_LABEL}" ${props} TIMEOUT ${program_timeout} ENVIRONMENT "${env}")
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES LABELS "${GT_LABEL}" ${props} TIMEOUT ${program_timeout})
    endif()
    gm_test_labels(${name} "${GT_LABEL}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props} TIMEOUT ${GT_TIMEOUT})
    gm_test_labels(${name} "${GT_LABEL}")
  endif()
endfunction()

# Gives the tests of the test program NAME every label of LABELS when there are several (a
# list does not pass through the discovery's properties): in discovery, a file CTest reads
# after the discovered tests sets them on each test case, with the labels gm_test_case_labels
# gives some of its cases.
function(gm_test_labels name labels)
  set_property(GLOBAL PROPERTY gm_test_labels_${name} "${labels}")
  if(GM_TEST_PER_PROGRAM)
    list(LENGTH labels count)
    if(count GREATER 1)
      get_property(tests DIRECTORY PROPERTY TESTS)
      list(FILTER tests INCLUDE REGEX "^${name}(/[0-9]+)?$")
      set_tests_properties(${tests} PROPERTIES LABELS "${labels}")
    endif()
    return()
  endif()
  gm_test_write_labels(${name})
endfunction()

# gm_test_case_labels(NAME LABELS label... CASES Suite|Suite.Case...): the named suites or
# cases of the test program NAME carry LABELS besides the program's own. Labels are a test's,
# so where the program runs whole as one test (GM_TEST_PER_PROGRAM), it carries them all.
function(gm_test_case_labels name)
  cmake_parse_arguments(CL "" "" "LABELS;CASES" ${ARGN})
  # The program's tests and its file of labels are those of the folder its gm_test made it in,
  # above this call: anywhere else the labels would reach no test.
  if(NOT TARGET ${name})
    message(FATAL_ERROR "gm_test_case_labels(${name}): no test program ${name} made above it")
  endif()
  get_target_property(dir ${name} SOURCE_DIR)
  if(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "gm_test_case_labels(${name}): the program is made in ${dir}")
  endif()
  if(GM_TEST_PER_PROGRAM)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(FILTER tests INCLUDE REGEX "^${name}(/[0-9]+)?$")
    set_property(TEST ${tests} APPEND PROPERTY LABELS ${CL_LABELS})
    return()
  endif()
  # A case's CTest name is [Prefix/]Suite[/N].Case[/N][  # GetParam() = ...].
  set(patterns "")
  foreach(entry IN LISTS CL_CASES)
    if(entry MATCHES "^([A-Za-z0-9_]+)[.]([A-Za-z0-9_]+)$")
      list(APPEND patterns "^([A-Za-z0-9_]+/)?${CMAKE_MATCH_1}(/[0-9]+)?[.]${CMAKE_MATCH_2}(/[0-9]+)?([^A-Za-z0-9_]|$)")
    elseif(entry MATCHES "^[A-Za-z0-9_]+$")
      list(APPEND patterns "^([A-Za-z0-9_]+/)?${entry}(/[0-9]+)?[.]")
    else()
      message(FATAL_ERROR "gm_test_case_labels(${name}): not a suite or case: ${entry}")
    endif()
  endforeach()
  list(JOIN patterns "~" patterns)
  list(JOIN CL_LABELS "," extra)
  set_property(GLOBAL APPEND PROPERTY gm_test_case_labels_${name} "${patterns}=${extra}")
  gm_test_write_labels(${name})
endfunction()

# Writes the file that labels each discovered case of the test program NAME (see
# gm_test_labels), once it has more than one label or any case has labels of its own.
function(gm_test_write_labels name)
  get_property(labels GLOBAL PROPERTY gm_test_labels_${name})
  get_property(pairs GLOBAL PROPERTY gm_test_case_labels_${name})
  list(LENGTH labels count)
  if(count LESS 2 AND NOT pairs)
    return()
  endif()
  set(case_labels "")
  foreach(pair IN LISTS pairs)
    string(FIND "${pair}" "=" at REVERSE)
    string(SUBSTRING "${pair}" 0 ${at} patterns)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${pair}" ${at} -1 extra)
    string(REPLACE "," ";" extra "${extra}")
    string(REPLACE "~" ";" patterns "${patterns}")
    # One expression a case or suite: CMake's expressions hold few groups.
    set(tests "")
    foreach(pattern IN LISTS patterns)
      if(tests)
        string(APPEND tests " OR ")
      endif()
      string(APPEND tests "\"\${test}\" MATCHES \"${pattern}\"")
    endforeach()
    string(APPEND case_labels "    if(${tests})\n      list(APPEND labels ${extra})\n    endif()\n")
  endforeach()
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
  set(script [==[
if(EXISTS "@tests_file@")
  file(STRINGS "@tests_file@" lines REGEX "^add_test[(]")
  foreach(line IN LISTS lines)
    string(FIND "${line}" "]=]" end)
    math(EXPR length "${end} - 12")
    string(SUBSTRING "${line}" 12 ${length} test)
    set(labels "@labels@")
@case_labels@    set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
  endforeach()
endif()
]==])
  string(CONFIGURE "${script}" script @ONLY)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${file}" "${script}")
  get_property(included DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  if(NOT file IN_LIST included)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endif()
endfunction()

# Every target below DIR (with those of its subfolders) in OUT.
function(gm_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    gm_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Parsing the standard headers (and GoogleTest's in tests) is most of the compile time of a
# source: every C++ target reads them from one precompiled header, one for the libraries and
# programs and one for the test code (built with other optimisation flags).
function(gm_precompile_headers)
  set(common <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
      <filesystem> <functional> <map> <memory> <mutex> <optional> <string> <string_view>
      <system_error> <vector>)
  # Written only when missing: a new time stamp would rebuild every precompiled header.
  if(NOT EXISTS ${PROJECT_BINARY_DIR}/gm_pch.cpp)
    file(WRITE ${PROJECT_BINARY_DIR}/gm_pch.cpp "")
  endif()
  add_library(gm_pch STATIC ${PROJECT_BINARY_DIR}/gm_pch.cpp)
  target_precompile_headers(gm_pch PRIVATE ${common})
  set(test_pch "")
  if(TARGET gm_test_main)
    set(test_pch gm_test_main)
    target_precompile_headers(gm_test_main PRIVATE ${common} <fstream> <thread>
                              <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  get_property(tests GLOBAL PROPERTY GM_TEST_TARGETS)
  gm_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL gm_pch OR target STREQUAL test_pch
       OR NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(target IN_LIST tests)
      target_precompile_headers(${target} REUSE_FROM ${test_pch})
    else()
      target_precompile_headers(${target} REUSE_FROM gm_pch)
    endif()
  endforeach()
endfunction()

# gm_sample_game(TARGET DIR): a target that has mkdata build the sample game folder DIR (its
# Data tree) once per change of the sample sources. mkdata runs once per build: the folders of
# later calls are links to the first one's.
function(gm_sample_game target dir)
  get_property(first GLOBAL PROPERTY GM_SAMPLE_GAME)
  if(first)
    list(GET first 0 first_target)
    list(GET first 1 first_dir)
    add_custom_command(OUTPUT ${dir}/built
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
                       COMMAND ${CMAKE_COMMAND} -E create_symlink ${first_dir} ${dir}
                       DEPENDS ${first_target} ${first_dir}/built
                       VERBATIM)
    add_custom_target(${target} DEPENDS ${dir}/built)
    return()
  endif()
  set_property(GLOBAL PROPERTY GM_SAMPLE_GAME ${target} ${dir})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
  add_custom_command(OUTPUT ${dir}/built
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
                     COMMAND $<TARGET_FILE:mkdata> ${dir}
                     COMMAND ${CMAKE_COMMAND} -E touch ${dir}/built
                     DEPENDS mkdata ${sources}
                     VERBATIM)
  add_custom_target(${target} DEPENDS ${dir}/built)
endfunction()
