# The 8 x 16 VGA font is taken from Debian's console-setup-linux at build time and
# embedded as a C++ array (see cmake/embed_font.cmake).
set(ZELTRA_FONT_PSF "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH "8x16 PSF font to embed")
set(ZELTRA_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(
  OUTPUT ${ZELTRA_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DPSF=${ZELTRA_FONT_PSF} -DOUT=${ZELTRA_FONT_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${ZELTRA_FONT_PSF} ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the VGA font")
