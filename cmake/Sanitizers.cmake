# -DPELIMOOR_SANITIZE=address,undefined (or thread): every target of the tree,
# tests included, is built with those sanitizers, and undefined behaviour
# ends the process, so that the test that met it fails.
set(PELIMOOR_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread; empty for none")
if(PELIMOOR_SANITIZE)
  set(flags -fsanitize=${PELIMOOR_SANITIZE} -fno-omit-frame-pointer)
  if(PELIMOOR_SANITIZE MATCHES "undefined")
    list(APPEND flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${flags})
  add_link_options(${flags})
endif()
