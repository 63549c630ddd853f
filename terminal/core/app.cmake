# The VornTerm program's own pieces: texts, settings, product identity, terminal view buffer and log
# (no Qt), and the main window with the VornTerm executable.
add_library(vorn_term_texts STATIC ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp)
target_include_directories(vorn_term_texts PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})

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

# The save dialogs every feature area uses (Qt): a name of its own kind, a question before replacing.
add_library(vorn_term_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/save_dialog.cpp ${CMAKE_CURRENT_LIST_DIR}/save_dialog.h)
target_include_directories(vorn_term_dialogs PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_dialogs PUBLIC vorn_term_core Qt6::Widgets)

# The main window and its widgets (Qt), shared by the program and its window tests.
add_library(vorn_term_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.h
  ${CMAKE_CURRENT_LIST_DIR}/term_view_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/term_view_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_button.h
  ${CMAKE_CURRENT_LIST_DIR}/vornterm_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vornterm_app.h
  ${CMAKE_CURRENT_LIST_DIR}/value_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_popup.h
  ${CMAKE_CURRENT_LIST_DIR}/question_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/question_box.h
  ${PROJECT_SOURCE_DIR}/terminal/resources/toolbar_strip.cpp
  ${PROJECT_SOURCE_DIR}/terminal/resources/toolbar_strip.h)
target_include_directories(vorn_term_gui PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_term_gui PUBLIC vorn_term_core vorn_term_link vorn_term_session vorn_term_dialogs
  Qt6::Widgets Qt6::Gui $<TARGET_NAME_IF_EXISTS:vorn_transfer_thread>)
target_compile_definitions(vorn_term_gui PUBLIC
  $<$<TARGET_EXISTS:vorn_transfer_thread>:VORN_HAVE_TRANSFER_THREAD>)
# The text window library (terminal/textview) when it is part of the build.
target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_textview>)
target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_textview>:VORN_HAVE_TEXTVIEW>)
# The feature areas plug in when their libraries are part of this build.
if(EXISTS ${PROJECT_SOURCE_DIR}/terminal/config/config_feature.h)
  target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_config_gui>)
  target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_config_gui>:VORN_HAVE_CONFIG_FEATURE>)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/terminal/inputs/inputs_feature.h)
  target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_inputs_gui>)
  target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_inputs_gui>:VORN_HAVE_INPUTS_FEATURE>)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/terminal/online/online_feature.h)
  target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_online_gui>)
  target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_online_gui>:VORN_HAVE_ONLINE_FEATURE>)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/terminal/transfer/transfer_feature.h)
  target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_transfers_gui>)
  target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_transfers_gui>:VORN_HAVE_TRANSFER_FEATURE>)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/terminal/factory/factory_feature.h)
  target_link_libraries(vorn_term_gui PUBLIC $<TARGET_NAME_IF_EXISTS:vorn_factory_gui>)
  target_compile_definitions(vorn_term_gui PUBLIC $<$<TARGET_EXISTS:vorn_factory_gui>:VORN_HAVE_FACTORY_FEATURE>)
endif()

add_executable(VornTerm ${CMAKE_CURRENT_LIST_DIR}/vornterm_main.cpp)
target_link_libraries(VornTerm PRIVATE vorn_term_gui)
install(TARGETS VornTerm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

vorn_add_test(term_gui_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feature_host_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_popup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_dialog_test.cpp
  LIBS vorn_term_gui Qt6::Test $<TARGET_NAME_IF_EXISTS:vorn_boardsim_process>)
target_compile_definitions(term_gui_test PRIVATE $<$<TARGET_EXISTS:vorn_boardsim_process>:VORN_HAVE_BOARDSIM>)

# The window test talks to the board simulator when it is part of the build; boardsim/ is added
# after terminal/, so the dependency is set once the whole tree is read.
function(_vorn_term_gui_test_needs_vornsim)
  if(TARGET vornsim AND TARGET term_gui_test)
    add_dependencies(term_gui_test vornsim)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vorn_term_gui_test_needs_vornsim)
