# The VornTerm program's own pieces: texts, settings, product identity, terminal view buffer and log
# (no Qt), and the main window with the VornTerm executable.
add_library(vorn_term_texts STATIC ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp)
target_include_directories(vorn_term_texts PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})

vorn_add_test(catalogue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp LIBS vorn_term_texts)

# Settings, product identity, terminal view buffer and log: the program's core, no Qt.
add_library(vorn_term_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_char.cpp)
target_include_directories(vorn_term_core PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_core PUBLIC vorn_term_texts Threads::Threads)

vorn_add_test(term_core_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_identity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_helpers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_char_test.cpp
  LIBS vorn_term_core)
