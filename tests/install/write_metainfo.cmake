# Writes the metainfo from its template and the packaging texts, as the
# build does, for the addresses given: cmake -DOUT=FILE
# [-DMIRN_SCREENSHOT_URL=URL] -P write_metainfo.cmake
get_filename_component(packaging "${CMAKE_CURRENT_LIST_DIR}/../../packaging" ABSOLUTE)
include(${packaging}/texts.cmake)
set(MIRN_APP_ID io.github.mirn.mirn)
set(MIRN_DESKTOP_ID mirn)
set(MIRN_HOMEPAGE https://example.org/mirn)
set(PROJECT_VERSION 1.0.0)
set(MIRN_RELEASE_DATE 2026-12-20)
mirn_packaging_texts()
configure_file(${packaging}/mirn.metainfo.xml.in ${OUT} @ONLY)
