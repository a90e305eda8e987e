# velmora_add_library(<name> <sources...>): one layer of the program, static but for sanitizer
# builds. No export macro is defined either way, so both kinds compile the same objects.
function(velmora_add_library name)
  add_library(${name} ${VELMORA_LIBRARY_KIND} ${ARGN})
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
endfunction()

# velmora_add_test(<name> SOURCES <files...> [LIBS <targets...>] [GUI] [OWN_BUS] [ENV <VAR=value...>] [TIMEOUT <s>])
# One Qt Test binary per area. Widget tests run offscreen unless GUI asks for the real display.
# OWN_BUS runs the test on a session bus of its own, for tests that publish well-known names
# (tests run in parallel and would otherwise answer each other's calls).
function(velmora_add_test name)
  cmake_parse_arguments(T "GUI;OWN_BUS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE VELMORA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT VELMORA_SANITIZE)
    # Each test binary holds the whole program: with its debug information, a hundred of them
    # take over 15 GB. The libraries keep theirs.
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
  endif()
  set(launcher)
  if(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_waits.h)
    # Leaks are judged by where they were allocated (tools/sanitize/check_leaks.py).
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(launcher ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/sanitize/check_leaks.py
        ${PROJECT_SOURCE_DIR}/tools/sanitize/lsan.supp)
  endif()
  if(T_OWN_BUS)
    find_program(VELMORA_DBUS_RUN_SESSION dbus-run-session REQUIRED)
    add_test(NAME ${name} COMMAND ${launcher} ${VELMORA_DBUS_RUN_SESSION} -- $<TARGET_FILE:${target}>)
  else()
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${target}>)
  endif()
  set(env "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "QT_LOGGING_RULES=qt.qpa.*=false" ${T_ENV})
  if(NOT T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(VELMORA_SANITIZE)
    # The sanitizers make the code several times slower; the limits are for hangs, not speed.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 6")
    list(APPEND env "QTEST_FUNCTION_TIMEOUT=1800000")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# Picks up every CMakeLists.txt below <dir>, so a new area needs no edit here.
function(velmora_add_all_subdirs dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(file ${lists})
    get_filename_component(sub ${file} DIRECTORY)
    add_subdirectory(${sub})
  endforeach()
endfunction()

# Sources of one layer, found by glob so parallel work adds files without editing lists.
function(velmora_glob out)
  set(result)
  foreach(pattern ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${pattern})
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
