# Warnings, sanitizers and the helper that declares a libFuzzer program.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(TIDEWELL_WERROR)
  add_compile_options(-Werror)
endif()

if(TIDEWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

option(TIDEWELL_TSAN "Build with ThreadSanitizer" OFF)
if(TIDEWELL_TSAN)
  if(TIDEWELL_SANITIZE)
    message(FATAL_ERROR "TIDEWELL_TSAN and TIDEWELL_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(TIDEWELL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TIDEWELL_FUZZ needs clang (configure with the 'fuzz' preset)")
  endif()
  # Libraries get coverage instrumentation; only the fuzz programs link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

# A libFuzzer program: tidewell_add_fuzzer(name source... LIBS lib...)
function(tidewell_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()
