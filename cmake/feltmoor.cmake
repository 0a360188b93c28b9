# Shared build rules: warnings, exactness flags, sanitizers, and the helpers
# every folder uses to declare its library, tools, tests and benchmarks.

set(FELTMOOR_ROOT ${CMAKE_SOURCE_DIR})

add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
if(FELTMOOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing builds instrument every library for coverage; tests/fuzz links the
# libFuzzer entry points.
if(FELTMOOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Game code: no exceptions, no RTTI. Tests and tools may use both.
set(FELTMOOR_GAME_FLAGS -fno-exceptions -fno-rtti)

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
if(FELTMOOR_BENCH)
  find_package(benchmark REQUIRED)
endif()

# feltmoor_library(NAME DIR [LIBS ...]): one static library from every .cpp/.c
# below DIR (recursively). Sources are globbed so that new files in a folder
# need no edit here. A folder without sources yet gives an interface library.
function(feltmoor_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${FELTMOOR_ROOT})
    target_compile_options(${name} PRIVATE ${FELTMOOR_GAME_FLAGS})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${FELTMOOR_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# feltmoor_tool(NAME SOURCES ... LIBS ...): a command-line tool in tools/. Built
# without RTTI like the game code it links; exceptions are allowed.
function(feltmoor_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${FELTMOOR_ROOT})
  target_compile_options(${name} PRIVATE -fno-rtti)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# feltmoor_test(NAME SOURCES ... LIBS ... [LABELS ...]): a GoogleTest executable;
# each test case becomes its own ctest entry. Tests build without RTTI like the
# game code, so they can derive from its classes; they may use exceptions.
function(feltmoor_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fno-rtti)
  target_include_directories(${name} PRIVATE ${FELTMOOR_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(props ENVIRONMENT "FELTMOOR_BACKEND=headless")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

# feltmoor_bench(NAME SOURCES ... LIBS ...): a Google Benchmark executable.
function(feltmoor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${FELTMOOR_ROOT})
  target_compile_options(${name} PRIVATE -fno-rtti)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

include(GoogleTest)

# feltmoor_subdirectories(): add every direct subfolder that has a CMakeLists.txt,
# in name order, so tools, tests and benchmarks can be added folder by folder.
function(feltmoor_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
