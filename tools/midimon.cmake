# midimon: a receiving JACK client that prints the MIDI messages it gets. It shares the
# receiver with the tests' support library, compiled in, so it builds without the tests.
pkg_check_modules(MIDIMON_JACK REQUIRED IMPORTED_TARGET jack)
add_executable(midimon ${CMAKE_CURRENT_LIST_DIR}/midimon.cpp ${CMAKE_SOURCE_DIR}/tests/support/JackReceiver.cpp
                       ${CMAKE_SOURCE_DIR}/tests/support/LostMidi.cpp)
target_include_directories(midimon PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(midimon PRIVATE PkgConfig::MIDIMON_JACK Threads::Threads)
