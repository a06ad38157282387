# The warnings every target is built with. KELM_WERROR (scripts/test, and so CI) makes them errors.
# Qt, GoogleTest and the other packages come in through imported targets, whose headers are system
# headers: their warnings are never shown and never count.
option(KELM_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(KELM_WERROR)
  add_compile_options(-Werror)
endif()
