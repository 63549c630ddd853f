# Firmware download through the boot loader and data upload: the core (no Qt), its Qt pages and
# the feature install, and their tests.
set(_tr ${CMAKE_CURRENT_LIST_DIR})

if(NOT TARGET vorn_term_link OR NOT TARGET vorn_term_texts)
  message(STATUS "transfers: vorn_term_link or vorn_term_texts missing; transfers not built")
  return()
endif()

add_library(vorn_transfers STATIC
  ${_tr}/boot_loader_table.cpp
  ${_tr}/banner_recognition.cpp
  ${_tr}/firmware_image.cpp
  ${_tr}/firmware_download.cpp
  ${_tr}/recent_images.cpp
  ${_tr}/transfer_messages.cpp
  ${_tr}/upload_prefix.cpp
  ${_tr}/record_ring.cpp
  ${_tr}/data_upload.cpp
  ${_tr}/upload_progress.cpp
  ${_tr}/viewer_launch.cpp
  ${_tr}/board_link_adapter.cpp
  ${_tr}/card_download.cpp
  ${_tr}/recover_sequence.cpp
  ${_tr}/compile_settings.cpp
  ${_tr}/compile_output.cpp
  ${_tr}/compile_run.cpp
  ${_tr}/samba_monitor.cpp
  ${_tr}/samba_download.cpp
  ${_tr}/usb_port_probe.cpp)
target_include_directories(vorn_transfers PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
target_link_libraries(vorn_transfers PUBLIC vorn_term_link vorn_term_texts Threads::Threads)
# The model S flash applet, assembled at build time (flash_applet.cmake).
target_link_libraries(vorn_transfers PUBLIC vorn_flash_applet)
# The check values are shared with sealbin (buildtools/sealbin/check_values.h).
if("buildtools" IN_LIST VORN_PARTS OR "buildtools/sealbin" IN_LIST VORN_PARTS)
  target_link_libraries(vorn_transfers PUBLIC vorn_check_values)
else()
  target_include_directories(vorn_transfers PUBLIC ${PROJECT_SOURCE_DIR}/buildtools/sealbin)
endif()

vorn_add_test(transfers_test SOURCES
  ${_tr}/firmware_image_test.cpp
  ${_tr}/firmware_download_test.cpp
  ${_tr}/upload_progress_test.cpp
  ${_tr}/samba_download_test.cpp
  # Paths written as the core joins them ('/') and POSIX file errors; on Windows the upload is
  # tested end to end by vornctl_com_test.
  POSIX_SOURCES ${_tr}/data_upload_test.cpp ${_tr}/usb_port_probe_test.cpp
  LIBS vorn_transfers)
# Builds run through sh and make.
vorn_add_test(compile_test POSIX_SOURCES ${_tr}/compile_test.cpp LIBS vorn_transfers)

if(TARGET Qt6::Widgets)
  include(${_tr}/transfers_gui.cmake OPTIONAL)
endif()

# End to end against the board simulator (skipped when the build has no vornsim).
if(TARGET vorn_term_test_support)
  vorn_add_test(card_download_test POSIX_SOURCES ${_tr}/card_download_test.cpp LIBS vorn_transfers vorn_term_test_support)
  vorn_add_test(upload_link_loss_test POSIX_SOURCES ${_tr}/upload_link_loss_test.cpp LIBS vorn_transfers vorn_term_test_support)
  vorn_add_test(transfers_sim_test POSIX_SOURCES ${_tr}/transfers_sim_test.cpp ${_tr}/card_download_sim_test.cpp
    ${_tr}/samba_sim_test.cpp
    LIBS vorn_transfers vorn_term_test_support)
  function(vorn_transfers_need_vornsim)
    if(TARGET vornsim AND TARGET transfers_sim_test)
      add_dependencies(transfers_sim_test vornsim)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_transfers_need_vornsim)
endif()
