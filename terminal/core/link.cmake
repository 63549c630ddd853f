# vorn_term_link: terminal output helpers, the link (serial port, TCP), the port list and watchdog,
# the receive thread with its reply wait (no Qt).
add_library(vorn_term_link STATIC
  ${CMAKE_CURRENT_LIST_DIR}/term_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_watchdog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_test_pattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receiver.cpp)
target_include_directories(vorn_term_link PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_link PUBLIC vorn_platform vorn_term_texts Threads::Threads)

# For the tests of every area: a TermOutput that records what was printed and vornsim as a child
# (work done without root rights is platform/without_root.h); with the board session their rigs
# build.
add_library(vorn_term_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recording_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_child.cpp)
target_include_directories(vorn_term_test_support PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_test_support PUBLIC vorn_term_link vorn_term_session)

# The link and the receiver on pseudo-terminals (Linux).
vorn_add_test(term_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/term_output_test.cpp
  POSIX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp
  LIBS vorn_term_test_support)
vorn_add_test(term_receiver_test
  POSIX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/receiver_test.cpp
  LIBS vorn_term_test_support)

# Against the board simulator (skipped when the build has no vornsim).
vorn_add_test(term_link_sim_test
  POSIX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_sim_test.cpp
  LIBS vorn_term_test_support)

# The simulator is defined later in the tree; build it before the test when it is part of the build.
function(vorn_term_link_needs_vornsim)
  if(TARGET vornsim AND TARGET term_link_sim_test)
    add_dependencies(term_link_sim_test vornsim)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_term_link_needs_vornsim)
