# The warnings the product's own code is built with (the program, the engine,
# the forms and the archiver libraries; not the tests, benchmarks or fuzz
# targets): they find real faults, and the build stays free of them.
set(PELIMOOR_WARNINGS -Wall -Wextra -Wshadow -Wconversion)
# CI turns them into errors, so that a new warning fails the run.
option(PELIMOOR_WERROR "Treat the product's warnings as errors" OFF)
if(PELIMOOR_WERROR)
  list(APPEND PELIMOOR_WARNINGS -Werror)
endif()

# Adds the warnings to every compiled target defined in dir and below.
function(pelimoor_product_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${PELIMOOR_WARNINGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    pelimoor_product_warnings(${subdir})
  endforeach()
endfunction()
