# The transfer thread: one worker at a time, started by command number (no Qt).
add_library(vorn_transfer_thread STATIC ${CMAKE_CURRENT_LIST_DIR}/transfer_thread.cpp)
target_include_directories(vorn_transfer_thread PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_transfer_thread PUBLIC Threads::Threads)

vorn_add_test(transfer_thread_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer_thread_test.cpp LIBS vorn_transfer_thread)
