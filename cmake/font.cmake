# The 8 x 16 VGA font is taken from Debian's console-setup-linux at build time and
# embedded as a C++ array (see cmake/embed_font.cmake). The first font lacks some code page
# 437 pictures (smileys, card suits, half blocks); the second one, of the same VGA design,
# supplies them.
set(ZELTRA_FONT_PSF "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH "8x16 PSF font to embed")
set(ZELTRA_FONT_EXTRA_PSF "/usr/share/consolefonts/FullGreek-VGA16.psf.gz" CACHE FILEPATH
    "8x16 PSF font for the code page 437 characters the first one lacks")
set(ZELTRA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_data.cpp
                       ${CMAKE_BINARY_DIR}/generated/font_extra_data.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/font_data.cpp
  COMMAND ${CMAKE_COMMAND} -DPSF=${ZELTRA_FONT_PSF} -DNAME=kFontPsf
          -DOUT=${CMAKE_BINARY_DIR}/generated/font_data.cpp
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${ZELTRA_FONT_PSF} ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the VGA font")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/font_extra_data.cpp
  COMMAND ${CMAKE_COMMAND} -DPSF=${ZELTRA_FONT_EXTRA_PSF} -DNAME=kFontExtraPsf
          -DOUT=${CMAKE_BINARY_DIR}/generated/font_extra_data.cpp
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${ZELTRA_FONT_EXTRA_PSF} ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the supplementary VGA font")
