# The suite's catalogue of texts in three languages (no Qt): VornTerm's, VornData's and glyphwin's
# tables and the choice of language. Included by the top level before any part, since the viewer,
# the bitmap converter and the guide use it even in a build without terminal/.
add_library(vorn_term_texts STATIC ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/catalogue_viewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalogue_language.cpp)
target_include_directories(vorn_term_texts PUBLIC ${PROJECT_SOURCE_DIR}/terminal ${PROJECT_SOURCE_DIR})
