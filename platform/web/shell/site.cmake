# Copies the page and the manifest into the site and writes the service worker with the list of
# the site's files and a cache name made from their hashes (cmake -DSITE=... -DSHELL=... -P).
# The page knows the game's files' sizes, to show its progress as their bytes come in.
file(SIZE ${SITE}/fendrix.js FENDRIX_JS_BYTES)
file(SIZE ${SITE}/fendrix.wasm FENDRIX_WASM_BYTES)
file(SIZE ${SITE}/fendrix.data FENDRIX_DATA_BYTES)
configure_file(${SHELL}/index.html ${SITE}/index.html @ONLY)
file(COPY ${SHELL}/manifest.webmanifest DESTINATION ${SITE})
set(files index.html manifest.webmanifest fendrix.js fendrix.wasm fendrix.data icon-192.png icon-512.png
  icon-maskable-512.png)
set(hashes "")
set(list "")
foreach(f ${files})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "site: ${f} is missing")
  endif()
  file(MD5 ${SITE}/${f} h)
  string(APPEND hashes ${h})
  list(APPEND list "'${f}'")
endforeach()
string(MD5 FENDRIX_SITE_HASH "${hashes}")
string(SUBSTRING ${FENDRIX_SITE_HASH} 0 12 FENDRIX_SITE_HASH)
string(JOIN ", " FENDRIX_SITE_FILES ${list})
configure_file(${SHELL}/sw.js.in ${SITE}/sw.js @ONLY)
