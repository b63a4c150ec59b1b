# The browser build (emscripten): the libraries come from scripts/web-deps.sh, built from Debian's
# source packages into FENDRIX_WEB_DEPS; the header-only ones are reached through its sysinc/
# folder of links, never through /usr/include itself. The targets carry the names the native build
# gets from find_package, so the rest of the tree reads the same.
set(FENDRIX_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/out" CACHE PATH "Output of scripts/web-deps.sh")
if(NOT EXISTS "${FENDRIX_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "No web libraries in ${FENDRIX_WEB_DEPS}: run scripts/web-deps.sh (scripts/web.sh does)")
endif()
set(WEB_LIB ${FENDRIX_WEB_DEPS}/lib)
set(WEB_INC ${FENDRIX_WEB_DEPS}/include)

# C++ exceptions on, WebAssembly's own (JavaScript-emulated ones send every call that may unwind
# through JavaScript): the content loader and the JSON parser report errors by throwing. The
# coroutine shim maps the Coroutines TS header into std.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)

add_library(Threads::Threads INTERFACE IMPORTED)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${FENDRIX_WEB_DEPS}/sysinc)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${FENDRIX_WEB_DEPS}/sysinc)
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${FENDRIX_WEB_DEPS}/sysinc)
target_compile_definitions(spdlog::spdlog INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC})
add_library(fx_web_zlib STATIC IMPORTED)
set_target_properties(fx_web_zlib PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/libz.a)
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/libpng.a
  INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC} INTERFACE_LINK_LIBRARIES fx_web_zlib)
add_library(fx_web_imgui STATIC IMPORTED)
set_target_properties(fx_web_imgui PROPERTIES IMPORTED_LOCATION ${WEB_LIB}/libimgui.a
  INTERFACE_INCLUDE_DIRECTORIES ${WEB_INC})

set(BULLET_INCLUDE_DIRS ${WEB_INC}/bullet)
set(BULLET_LIBRARIES ${WEB_LIB}/libBulletDynamics.a ${WEB_LIB}/libBulletCollision.a ${WEB_LIB}/libLinearMath.a)
