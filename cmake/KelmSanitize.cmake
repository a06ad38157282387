# KELM_SANITIZE=address builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# KELM_SANITIZE=thread with ThreadSanitizer.
if(KELM_SANITIZE STREQUAL "address")
  set(_kelm_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(KELM_SANITIZE STREQUAL "thread")
  set(_kelm_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT KELM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KELM_SANITIZE must be address, thread or empty")
endif()
if(_kelm_san)
  add_compile_options(${_kelm_san})
  add_link_options(${_kelm_san})
endif()

if(KELM_FUZZ)
  # Coverage feedback for libFuzzer in every library the targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
