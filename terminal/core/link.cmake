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

# A TermOutput that records what was printed, for the tests of every area.
add_library(vorn_term_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/recording_output.cpp)
target_include_directories(vorn_term_test_support PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_test_support PUBLIC vorn_term_link)

vorn_add_test(term_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/term_output_test.cpp
  LIBS vorn_term_test_support)
vorn_add_test(term_receiver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/receiver_test.cpp
  LIBS vorn_term_test_support)
