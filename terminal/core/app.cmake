# The VornTerm core's own pieces: texts, settings, product identity, terminal view buffer and log
# (no Qt), and the main window the application (terminal/app) builds its features into.
# vorn_term_texts (the catalogue) is defined by texts.cmake, which the top level includes.

vorn_add_test(catalogue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue_test.cpp LIBS vorn_term_texts)

# Settings, product identity, terminal view buffer and log: the program's core, no Qt.
add_library(vorn_term_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_char.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_mnemonics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_path.cpp)
target_include_directories(vorn_term_core PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_core PUBLIC vorn_term_texts vorn_platform Threads::Threads)

vorn_add_test(term_core_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_identity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_helpers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_char_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_mnemonics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_path_test.cpp
  LIBS vorn_term_core)

if(NOT TARGET Qt6::Widgets)
  return()
endif()

# The save dialogs every feature area uses (Qt): a name of its own kind, a question before replacing.
add_library(vorn_term_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/save_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/save_dialog.h)
target_include_directories(vorn_term_dialogs PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_dialogs PUBLIC vorn_term_core Qt6::Widgets)

# The main window and its widgets (Qt): the program (terminal/app) builds its features into it.
add_library(vorn_term_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/outer_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outer_size.h
  ${CMAKE_CURRENT_LIST_DIR}/term_view_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_button.h
  ${CMAKE_CURRENT_LIST_DIR}/value_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_popup.h
  ${CMAKE_CURRENT_LIST_DIR}/question_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/question_box.h
  ${PROJECT_SOURCE_DIR}/terminal/resources/toolbar_strip.cpp
  ${PROJECT_SOURCE_DIR}/terminal/resources/toolbar_strip.h)
target_include_directories(vorn_term_gui PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_gui PUBLIC vorn_term_core vorn_term_link vorn_term_session vorn_term_dialogs vorn_transfer_thread
  vorn_help Qt6::Widgets Qt6::Gui)

vorn_add_test(term_gui_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/value_popup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outer_size_test.cpp
  LIBS vorn_term_gui Qt6::Test)
