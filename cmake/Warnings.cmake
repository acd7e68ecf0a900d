# Strict warnings for the team's own targets only; third-party headers come in
# as system includes and stay out of it.
function(tavrine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wnon-virtual-dtor)
endfunction()
