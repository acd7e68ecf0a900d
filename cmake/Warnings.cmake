# Strict warnings for the team's own targets only; third-party headers come in
# as system includes and stay out of it.
function(tavrine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wnon-virtual-dtor)
  # GCC 12 reports -Wrestrict inside libstdc++'s string concatenation at -O2
  # and above where no overlap can happen (GCC bug 105329); keep it as a warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
