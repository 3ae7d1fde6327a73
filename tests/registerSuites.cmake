# Lists a test binary's gtest suites and writes the CTest tests that run them, one test a
# suite: BINARY --gtest_filter=Suite.*, named NAME:Suite. One process runs a suite's cases in
# turn, so what its fixtures make once for the suite or the binary (the window and its OpenGL
# context, a JACK server and its receiver) is made once, not once a case.
#
# Run as a script (cmake -P), with CONFIG naming a file that sets NAME, BINARY, EMULATOR (a
# list, empty for a native build), LABELS, LOCK (may be empty), WORKING_DIRECTORY and OUTPUT,
# the file of tests it writes; midicanvas_test() in tests/CMakeLists.txt writes that file.
include(${CONFIG})

execute_process(COMMAND ${EMULATOR} ${BINARY} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME}: listing its tests failed (${result}):\n${listing}${errors}")
endif()

# "Suite." (a typed suite's "  # TypeParam = ..." after it), then its cases indented by two.
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${NAME}: lists no test suite:\n${listing}")
endif()

set(command)
foreach(part IN LISTS EMULATOR ITEMS ${BINARY})
  string(APPEND command " [==[${part}]==]")
endforeach()
set(tests "# Written by registerSuites.cmake from ${NAME}'s list of tests.\n")
foreach(suite IN LISTS suites)
  set(test "[==[${NAME}:${suite}]==]")
  # As long as a case was given before, for the first; a little for each further one, so that a
  # suite whose every case fails on its time-outs still reports every case.
  math(EXPR timeout "300 + 60 * (${cases_${suite}} - 1)")
  string(APPEND tests "add_test(${test}${command} [==[--gtest_filter=${suite}.*]==])\n")
  # 77: the test main's kEveryCaseSkipped (tests/support/TestMain.h).
  string(APPEND tests "set_tests_properties(${test} PROPERTIES LABELS [==[${LABELS}]==] TIMEOUT ${timeout}"
                      " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] SKIP_RETURN_CODE 77")
  if(LOCK)
    string(APPEND tests " RESOURCE_LOCK [==[${LOCK}]==]")
  endif()
  string(APPEND tests ")\n")
endforeach()
# Whole or not at all: ctest may read it while it is written.
file(WRITE "${OUTPUT}.new" "${tests}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
