# Build settings shared by every target of both flavours.
#   DC_NATIVE   host build: portable code only, tests under the sanitizers
#   DC_WINDOWS  MinGW build: everything, tests run through Wine
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(DC_WINDOWS ON)
  set(DC_NATIVE OFF)
else()
  set(DC_WINDOWS OFF)
  set(DC_NATIVE ON)
endif()

set(DC_SANITIZE "" CACHE STRING "Sanitizers for the native build: asan-ubsan, tsan or empty")
set(DC_TESTDATA "${CMAKE_SOURCE_DIR}/build/testdata" CACHE PATH
    "Generated test streams and clips, shared by both flavours")

set(DC_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${DC_WARNINGS}>"
                    "$<$<COMPILE_LANGUAGE:C>:${DC_WARNINGS}>")
if(DC_WERROR)
  add_compile_options(-Werror)
endif()

# Debug information: function names and line tables, enough for every
# backtrace and sanitizer report, without the local variables, which
# doubled the compile and link time of the test trees.
foreach(lang C CXX)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
         "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
endforeach()

if(DC_WINDOWS)
  # Korean texts: the sources are UTF-8, the program uses the ANSI API with CP949.
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP949)
  add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 WINVER=0x0501)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  if(DC_SANITIZE STREQUAL "asan-ubsan")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(DC_SANITIZE STREQUAL "tsan")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
endif()

# GoogleTest: the host package natively, built from Debian's source package
# for MinGW.
if(DC_NATIVE)
  find_package(GTest REQUIRED)
  set(DC_GTEST GTest::gtest GTest::gmock)
  set(DC_GTEST_MAIN GTest::gtest_main)
else()
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(DC_GTEST gtest gmock)
  set(DC_GTEST_MAIN gtest_main)
endif()

# Sources of a folder, split by platform suffix: *_win32.cpp only in the
# Windows build, *_posix.cpp only in the native one.
function(dc_glob_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  set(result)
  foreach(f ${all})
    get_filename_component(n "${f}" NAME_WE)
    if(n MATCHES "_win32$")
      if(DC_WINDOWS)
        list(APPEND result "${f}")
      endif()
    elseif(n MATCHES "_posix$")
      if(DC_NATIVE)
        list(APPEND result "${f}")
      endif()
    else()
      list(APPEND result "${f}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every test has a bound of its own, in seconds: the time it takes, three
# times over and at least a minute. A Windows test that runs past it leaves
# the backtraces of its threads in its log (scripts/wine-exec.sh reads
# DC_TEST_BOUND); CTest's own time-out comes a little later, as the last
# resort that kills without a word.
if(DC_WINDOWS)
  set(DC_TEST_BOUND_DEFAULT 120)
else()
  # The longest native tests (sanitizer builds, threads, long comparisons)
  # took 50-90 s in clean runs and 169 s once on a machine loaded three
  # times over.
  set(DC_TEST_BOUND_DEFAULT 300)
endif()
set(DC_TEST_BOUND_GRACE 45)  # for winedbg to save the backtraces
function(dc_test_bound seconds)
  foreach(t ${ARGN})
    math(EXPR timeout "${seconds} + ${DC_TEST_BOUND_GRACE}")
    get_test_property(${t} ENVIRONMENT env)
    if(NOT env)
      set(env "")
    endif()
    list(FILTER env EXCLUDE REGEX "^DC_TEST_(BOUND|NAME)=")
    list(APPEND env "DC_TEST_BOUND=${seconds}" "DC_TEST_NAME=${t}")
    set_tests_properties(${t} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
  endforeach()
endfunction()

# One test executable, registered with CTest: NAME from SOURCE. The test
# finds its helpers in its own folder and in each folder above it up to
# ROOT (tests/<folder>/ shares helpers with its subfolders). Windows builds
# run it through the emulator (Wine) set by the toolchain.
function(dc_add_test name source root)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  add_executable(${name} "${source}")
  # The test's own code is compiled for a short compile rather than speed:
  # the code under test, in the libraries, keeps its optimisation.
  target_compile_options(${name} PRIVATE -O1)
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${DC_GTEST} ${DC_GTEST_MAIN})
  get_filename_component(d "${source}" DIRECTORY)
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(d MATCHES "^${root}")
    list(APPEND dirs "${d}")
    if(d STREQUAL "${root}")
      break()
    endif()
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
  target_include_directories(${name} PRIVATE ${dirs})
  target_compile_definitions(${name} PRIVATE
    DC_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DC_TESTDATA="${DC_TESTDATA}"
    DC_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "DC_SOURCE_DIR=${CMAKE_SOURCE_DIR};DC_TESTDATA=${DC_TESTDATA}")
  dc_test_bound(${DC_TEST_BOUND_DEFAULT} ${name})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# One test per *_test.cpp file of a folder and its subfolders, named by the
# file (PREFIX before it).
function(dc_add_tests dir)
  cmake_parse_arguments(T "" "PREFIX" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS LIST_DIRECTORIES true "${dir}/*")
  set(dirs "${dir}")
  foreach(f ${all})
    if(IS_DIRECTORY "${f}")
      list(APPEND dirs "${f}")
    endif()
  endforeach()
  foreach(d ${dirs})
    dc_glob_sources(files "${d}")
    foreach(f ${files})
      get_filename_component(n "${f}" NAME_WE)
      if(n MATCHES "_test$")
        dc_add_test("${T_PREFIX}${n}" "${f}" "${dir}" LIBS ${T_LIBS} LABELS ${T_LABELS})
      endif()
    endforeach()
  endforeach()
endfunction()

# Portable suites that run in the Windows build as well, each as a test of
# its own: pairs of a test name and a source below tests/.
function(dc_add_portable_tests)
  cmake_parse_arguments(T "" "" "LIBS;SUITES" ${ARGN})
  set(rest ${T_SUITES})
  list(LENGTH rest count)
  while(count GREATER 1)
    list(POP_FRONT rest name source)
    set(path "${CMAKE_SOURCE_DIR}/tests/${source}")
    string(REGEX MATCH "^[^/]+" top "${source}")
    set(root "${CMAKE_SOURCE_DIR}/tests/${top}")
    dc_add_test(${name} "${path}" "${root}" LIBS ${T_LIBS})
    list(LENGTH rest count)
  endwhile()
endfunction()

# Data that tests read but do not make themselves, made before them by a
# setup test of its own (a CTest fixture, testdata_NAME, which CTest runs
# first even when only some of the TESTS are asked for): no test finds its
# data missing because another test has not run yet, and each tree makes
# what its tests read. The COMMAND keeps what is already there and takes a
# lock, so the trees share build/testdata.
function(dc_test_data name)
  cmake_parse_arguments(D "" "" "COMMAND;TESTS" ${ARGN})
  add_test(NAME testdata_${name} COMMAND ${D_COMMAND})
  set_tests_properties(testdata_${name} PROPERTIES FIXTURES_SETUP testdata_${name}
    ENVIRONMENT "DC_TESTDATA=${DC_TESTDATA}")
  dc_test_bound(${DC_TEST_BOUND_DEFAULT} testdata_${name})
  set_property(TEST ${D_TESTS} APPEND PROPERTY FIXTURES_REQUIRED testdata_${name})
endfunction()

# A static library from the sources of a folder (and of its SUBDIRS); an
# interface library while the folders have no sources yet.
function(dc_add_library name dir)
  cmake_parse_arguments(L "" "" "SUBDIRS" ${ARGN})
  dc_glob_sources(files "${dir}")
  foreach(sub ${L_SUBDIRS})
    dc_glob_sources(sub_files "${dir}/${sub}")
    list(APPEND files ${sub_files})
  endforeach()
  if(files)
    add_library(${name} STATIC ${files})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
  endif()
endfunction()

# Libraries every test and benchmark may link. They reach into the
# engine and the codecs on purpose (the *_internal targets); the application
# and playclip link the public `engine` target alone.
set(DC_ALL_LIBS engine_internal m4vdec_internal aacdec_internal)

# FFmpeg's libswresample, the one outside library: Debian's package natively,
# a static cross build (scripts/build-swresample.sh) for MinGW.
add_library(dc_swresample INTERFACE)
if(DC_NATIVE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SWR REQUIRED IMPORTED_TARGET libswresample libavutil)
  target_link_libraries(dc_swresample INTERFACE PkgConfig::SWR)
else()
  set(swr_root "${CMAKE_SOURCE_DIR}/build/deps/${CMAKE_SYSTEM_PROCESSOR}")
  if(NOT EXISTS "${swr_root}/lib/libswresample.a")
    message(FATAL_ERROR "libswresample missing: run scripts/build-swresample.sh ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  target_include_directories(dc_swresample INTERFACE "${swr_root}/include")
  target_link_libraries(dc_swresample INTERFACE
    "${swr_root}/lib/libswresample.a" "${swr_root}/lib/libavutil.a" bcrypt)
endif()

# Screen lanes of the Windows tests: with DC_SCREEN_LANES above 1, the tests
# of the calling folder that hold the lock "screen" ask CTest for one slot of
# the resource "screen" instead, and run on that lane's display and prefix
# (scripts/win-env.sh). CTest then needs the lanes' resource file:
#   ctest --resource-spec-file ../winenv/screens.json
# (./test passes it). Without it, a guard test fails and the screen tests do
# not run, rather than all sharing one screen.
set(DC_SCREEN_LANES 1 CACHE STRING "Displays the Windows screen tests are spread over")
function(dc_screen_lanes)
  if(DC_NATIVE OR DC_SCREEN_LANES LESS 2)
    return()
  endif()
  get_directory_property(tests TESTS)
  set(screen_tests)
  foreach(t ${tests})
    get_test_property(${t} RESOURCE_LOCK locks)
    if(locks AND "screen" IN_LIST locks)
      list(REMOVE_ITEM locks screen)
      set_tests_properties(${t} PROPERTIES RESOURCE_LOCK "${locks}" RESOURCE_GROUPS "screen:1")
      list(APPEND screen_tests ${t})
    endif()
  endforeach()
  if(screen_tests)
    add_test(NAME screen_lanes_given COMMAND sh -c
      "test -n \"$CTEST_RESOURCE_GROUP_COUNT\" || { echo 'run ctest with --resource-spec-file <build>/../winenv/screens.json (made by scripts/win-env.sh start)'; exit 1; }")
    set_tests_properties(screen_lanes_given PROPERTIES RESOURCE_GROUPS "screen:1"
      FIXTURES_SETUP screen_lanes)
    set_property(TEST ${screen_tests} APPEND PROPERTY FIXTURES_REQUIRED screen_lanes)
  endif()
endfunction()
