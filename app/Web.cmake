# The browser build's output: a folder of static files (build/web/site) that any static host can
# serve: index.html, fendrix.js/.wasm, fendrix.data (the packed content and the UI font), the web
# app manifest, the icons (drawn by fendrix-icon, run under node) and the service worker.
set(FX_SITE ${CMAKE_BINARY_DIR}/site)
set(FX_WEB_DIR ${FENDRIX_ROOT}/platform/web)
set(FX_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${FX_FONT})
  message(FATAL_ERROR "${FX_FONT} is missing (Debian fonts-dejavu-core)")
endif()

# The UI font, cut down to the letters the UI bakes (platform/render/gl/UiPainter.cpp's ranges)
# and without its hinting, which the rasteriser never reads: 709 KB become 16 KB of the download,
# the same letters drawn. The page reads it at the system font's path, as the desktop does.
find_program(FX_PYFTSUBSET pyftsubset)
if(FX_PYFTSUBSET)
  set(FX_WEB_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
  add_custom_command(OUTPUT ${FX_WEB_FONT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
    COMMAND ${FX_PYFTSUBSET} ${FX_FONT} --unicodes=U+0020-00FF,U+011E-011F,U+0130-0131,U+015E-015F,U+2013-2014,U+2026,U+2190-2193
      --no-hinting --layout-features= --output-file=${FX_WEB_FONT}
    DEPENDS ${FX_FONT}
    COMMENT "Cutting the UI font down to the UI's letters")
else()
  message(WARNING "pyftsubset (Debian fonttools) is missing: the page packs the whole 709 KB font")
  set(FX_WEB_FONT ${FX_FONT})
endif()
add_custom_target(fx_web_font DEPENDS ${FX_WEB_FONT})

add_executable(fendrix-web WebMain.cpp)
add_dependencies(fendrix-web fx_web_font)
target_compile_options(fendrix-web PRIVATE ${FENDRIX_WARNINGS})
target_link_libraries(fendrix-web PRIVATE fx_web fx_game fx_host fx_core)
file(GLOB_RECURSE FX_CONTENT_FILES CONFIGURE_DEPENDS ${FENDRIX_ROOT}/content/*)
set(FX_WEB_LINK_INPUTS ${FX_WEB_DIR}/fendrix_page.js ${FX_WEB_DIR}/shell/api.js ${FX_CONTENT_FILES} ${FX_WEB_FONT})
string(JOIN "," FX_WEB_LINK_DEPENDS ${FX_WEB_LINK_INPUTS})
set_target_properties(fendrix-web PROPERTIES
  OUTPUT_NAME fendrix
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${FX_SITE}
  LINK_DEPENDS "${FX_WEB_LINK_INPUTS}")
target_link_options(fendrix-web PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -lidbfs.js
  "SHELL:--js-library ${FX_WEB_DIR}/fendrix_page.js"
  "SHELL:--post-js ${FX_WEB_DIR}/shell/api.js"
  "SHELL:--preload-file ${FENDRIX_ROOT}/content@/content"
  "SHELL:--preload-file ${FX_WEB_FONT}@${FX_FONT}")

# The icon tool is the desktop's own, built for node here and run as the build's emulator.
add_executable(fendrix-icon IconTool.cpp)
target_compile_options(fendrix-icon PRIVATE ${FENDRIX_WARNINGS})
target_link_libraries(fendrix-icon PRIVATE fx_storage)
target_link_options(fendrix-icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
set(FX_ICONS)
foreach(size 192 512)
  add_custom_command(OUTPUT ${FX_SITE}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FX_SITE}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:fendrix-icon> ${size} ${FX_SITE}/icon-${size}.png
    DEPENDS fendrix-icon
    COMMENT "Drawing the ${size} px icon")
  list(APPEND FX_ICONS ${FX_SITE}/icon-${size}.png)
endforeach()
# The one a launcher crops to its own shape (the manifest's "maskable").
add_custom_command(OUTPUT ${FX_SITE}/icon-maskable-512.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FX_SITE}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:fendrix-icon> --maskable 512 ${FX_SITE}/icon-maskable-512.png
  DEPENDS fendrix-icon
  COMMENT "Drawing the maskable icon")
list(APPEND FX_ICONS ${FX_SITE}/icon-maskable-512.png)

# The page, the manifest and the service worker, whose cache is named after a hash of the build;
# then a brotli and a gzip copy beside each file that compresses (served by Accept-Encoding).
find_program(FX_NODE node REQUIRED)
add_custom_command(OUTPUT ${FX_SITE}/sw.js ${FX_SITE}/index.html ${FX_SITE}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -DSITE=${FX_SITE} -DSHELL=${FX_WEB_DIR}/shell -P ${FX_WEB_DIR}/shell/site.cmake
  COMMAND ${FX_NODE} ${FX_WEB_DIR}/shell/compress.mjs ${FX_SITE}
  DEPENDS fendrix-web ${FX_ICONS} ${FX_WEB_DIR}/shell/site.cmake ${FX_WEB_DIR}/shell/index.html
    ${FX_WEB_DIR}/shell/manifest.webmanifest ${FX_WEB_DIR}/shell/sw.js.in ${FX_WEB_DIR}/shell/compress.mjs
  COMMENT "Assembling the site")
add_custom_target(fendrix_site ALL DEPENDS ${FX_SITE}/sw.js)
