# Build helpers shared by every folder.

# Warnings and the include root for all our own targets.
add_library(zelmor_common INTERFACE)
target_include_directories(zelmor_common INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(zelmor_common INTERFACE -Wall -Wextra)

# QScintilla ships neither a CMake config nor a .pc file on Debian.
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS ${Qt6Core_INCLUDE_DIRS} /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6
  PATH_SUFFIXES qt6)
if(QSCINTILLA_LIBRARY AND QSCINTILLA_INCLUDE_DIR)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets;Qt6::PrintSupport")
endif()

# Adds every folder below the given roots that holds a CMakeLists.txt.
function(zelmor_add_all_folders)
  set(lists)
  foreach(root IN LISTS ARGN)
    # Globbed even while the root is missing, so a root made later is noticed.
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
    list(APPEND lists ${found})
  endforeach()
  list(SORT lists)
  foreach(l IN LISTS lists)
    if(l MATCHES "^tests/fixtures/")
      continue()
    endif()
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# A header with Q_OBJECT added to a target after its first build is otherwise not seen by
# moc until its autogen stamp is removed; configuring again (as a new file does) removes it.
function(zelmor_refresh_autogen target)
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()

# The target name of a source folder: "session/window" -> "session_window".
function(zelmor_folder_target out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# zelmor_library([SHARED] [NAME n] [SOURCES ...] [LIBS ...])
# One library per folder; the name defaults to the folder path with "/" as "_", the
# sources to every .cpp and .h in the folder.
function(zelmor_library)
  cmake_parse_arguments(A "SHARED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  if(A_NAME)
    set(name ${A_NAME})
  else()
    zelmor_folder_target(name)
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC zelmor_common ${A_LIBS})
  zelmor_refresh_autogen(${name})
endfunction()

# zelmor_test(NAME n SOURCES ... [LIBS ...] [LABEL l ...] [TIMEOUT s] [SERIAL] [LEAN_HEAP] [SCREEN s])
# A GoogleTest executable run through the shared test main; its labels are its folder
# below tests/ unless given (LABEL takes one or more). SERIAL keeps its cases from running beside other SERIAL tests.
# SCREEN: the cases run on an offscreen screen of their own, tests/shell/screens/<s>.json,
# not on whatever screen the machine's offscreen platform gives.
# LEAN_HEAP: the test bounds the program's resident memory; in the sanitizer run the address
# checker then keeps only a small quarantine of freed memory (by default it holds up to
# 256 MB of it), so that the bound still measures what the program holds.
function(zelmor_test)
  cmake_parse_arguments(A "SERIAL;LEAN_HEAP" "NAME;TIMEOUT;SCREEN" "SOURCES;LIBS;LABEL" ${ARGN})
  if(NOT A_LABEL)
    file(RELATIVE_PATH A_LABEL ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(ZELMOR_SANITIZE)
    # Instrumented code runs a few times slower.
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3")
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE zelmor_common zelmor_test_main ${A_LIBS})
  zelmor_refresh_autogen(${A_NAME})
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_SERIAL)
    list(APPEND props RESOURCE_LOCK serial_peers)
  endif()
  if(A_SCREEN)
    list(APPEND props ENVIRONMENT
         "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/shell/screens/${A_SCREEN}.json")
  endif()
  if(A_LEAN_HEAP AND ZELMOR_SANITIZE)
    list(APPEND props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::quarantine_size_mb=16")
  endif()
  # The cases are listed when ctest starts; a loaded machine (or a sanitizer build) can take
  # longer than the default five seconds to start a test program just to list them.
  gtest_discover_tests(${A_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ${props})
  # The discovery flattens list-valued properties, so the labels are set by a script of our
  # own that ctest reads after the discovered cases (${A_NAME}_TESTS) are known.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_labels.cmake)
  file(WRITE ${label_script}
       "if(${A_NAME}_TESTS)\n  set_tests_properties(\${${A_NAME}_TESTS} PROPERTIES LABELS \"${A_LABEL}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
endfunction()

# Fuzzing: the whole tree is built with clang under the address and undefined-behaviour
# sanitizers, with libFuzzer's coverage marks; fuzz/ then makes its libFuzzer programs.
# Never part of the default build (scripts/fuzz configures a build folder of its own).
option(ZELMOR_FUZZ "Build the fuzz targets with libFuzzer and the sanitizers (clang only)" OFF)
if(ZELMOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZELMOR_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer run: the whole tree and its tests built with gcc's address and undefined-
# behaviour sanitizers (scripts/sanitize configures a build folder of its own). Undefined
# behaviour stays recoverable so that the run's suppressions file can name the toolkit's own
# reports; the run halts on every other one.
option(ZELMOR_SANITIZE "Build everything under the address and undefined-behaviour sanitizers" OFF)
if(ZELMOR_SANITIZE)
  if(ZELMOR_FUZZ)
    message(FATAL_ERROR "ZELMOR_SANITIZE and ZELMOR_FUZZ are separate builds")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
