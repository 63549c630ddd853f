# vorn_flash_applet: the model S flash applet, assembled from flash_applet.S with the ARM
# cross binutils and compiled in as a byte array (transfer/flash_applet.h).
find_program(VORN_ARM_AS arm-none-eabi-as REQUIRED)
find_program(VORN_ARM_OBJCOPY arm-none-eabi-objcopy REQUIRED)
set(_applet_dir ${CMAKE_CURRENT_BINARY_DIR}/flash_applet)
add_custom_command(
  OUTPUT ${_applet_dir}/flash_applet_bytes.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_applet_dir}
  COMMAND ${VORN_ARM_AS} -march=armv4t -o ${_applet_dir}/flash_applet.o ${CMAKE_CURRENT_LIST_DIR}/flash_applet.S
  COMMAND ${VORN_ARM_OBJCOPY} -O binary ${_applet_dir}/flash_applet.o ${_applet_dir}/flash_applet.bin
  COMMAND ${CMAKE_COMMAND} -DIN=${_applet_dir}/flash_applet.bin -DOUT=${_applet_dir}/flash_applet_bytes.cpp
          -DSIZE=1104 -P ${CMAKE_CURRENT_LIST_DIR}/flash_applet_embed.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/flash_applet.S ${CMAKE_CURRENT_LIST_DIR}/flash_applet_embed.cmake
  COMMENT "Assembling the flash applet"
  VERBATIM)
add_library(vorn_flash_applet STATIC ${_applet_dir}/flash_applet_bytes.cpp)
target_include_directories(vorn_flash_applet PUBLIC ${PROJECT_SOURCE_DIR}/terminal)
set_target_properties(vorn_flash_applet PROPERTIES AUTOMOC OFF)
