# -DPELIMOOR_SANITIZE=address,undefined (or thread): every target of the tree,
# tests included, is built with those sanitizers, and undefined behaviour
# ends the process, so that the test that met it fails.
set(PELIMOOR_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread; empty for none")
if(PELIMOOR_SANITIZE)
  set(flags -fsanitize=${PELIMOOR_SANITIZE} -fno-omit-frame-pointer)
  if(PELIMOOR_SANITIZE MATCHES "undefined")
    # The vptr check reads a vtable through a pipe it opens to test that the
    # memory is readable, and reads its suppressions at its first report. A run
    # that has used every file handle on purpose (the handle-shortage tests)
    # leaves it neither, and it then calls any object it has not seen yet one
    # with an invalid vptr. The check is left out rather than made to lie.
    list(APPEND flags -fno-sanitize-recover=undefined -fno-sanitize=vptr)
  endif()
  add_compile_options(${flags})
  add_link_options(${flags})
endif()
