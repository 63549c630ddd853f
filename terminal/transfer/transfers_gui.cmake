# The transfers' Qt side: the Upload tab, the record chart and the feature install.
add_library(vorn_transfers_gui STATIC
  ${_tr}/record_chart.cpp
  ${_tr}/upload_page.cpp
  ${_tr}/transfer_feature.cpp
  ${_tr}/samba_feature.cpp
  ${_tr}/card_download_dialog.cpp
  ${_tr}/card_feature.cpp
  ${_tr}/compile_page.cpp
  ${_tr}/compile_feature.cpp)
target_link_libraries(vorn_transfers_gui PUBLIC vorn_transfers vorn_transfer_thread vorn_term_core Qt6::Widgets)

vorn_add_test(transfers_gui_test SOURCES
  ${_tr}/upload_page_test.cpp
  ${_tr}/transfer_feature_test.cpp
  ${_tr}/card_feature_test.cpp
  ${_tr}/compile_page_test.cpp
  ${_tr}/samba_feature_test.cpp
  LIBS vorn_transfers_gui vorn_term_session Qt6::Test)

# The Upload tab end to end against the board simulator (skipped when the build has no vornsim).
if(TARGET vorn_term_test_support)
  vorn_add_test(transfers_gui_sim_test SOURCES ${_tr}/upload_page_sim_test.cpp ${_tr}/card_feature_sim_test.cpp
    ${_tr}/upload_page_link_loss_sim_test.cpp
    LIBS vorn_transfers_gui vorn_term_test_support Qt6::Test)
  function(vorn_transfers_gui_need_vornsim)
    if(TARGET vornsim AND TARGET transfers_gui_sim_test)
      add_dependencies(transfers_gui_sim_test vornsim)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_transfers_gui_need_vornsim)
endif()

# The compile tab end to end: make, chipmake and sealbin build an image that is downloaded into
# vornsim (skipped when the build has no vornsim, chipmake or sealbin).
if(TARGET vorn_term_test_support)
  vorn_add_test(compile_sim_test SOURCES ${_tr}/compile_sim_test.cpp
    LIBS vorn_transfers_gui vorn_term_test_support Qt6::Test)
  function(vorn_compile_sim_test_tools)
    if(NOT TARGET compile_sim_test)
      return()
    endif()
    if(TARGET vornsim)
      add_dependencies(compile_sim_test vornsim)
    endif()
    if(TARGET chipmake AND TARGET sealbin)
      target_compile_definitions(compile_sim_test PRIVATE
        CHIPMAKE_PATH="$<TARGET_FILE:chipmake>" SEALBIN_PATH="$<TARGET_FILE:sealbin>")
      add_dependencies(compile_sim_test chipmake sealbin)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_compile_sim_test_tools)
endif()
