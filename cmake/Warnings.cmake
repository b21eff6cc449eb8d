function(vz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter
    # Designated initializers leave the other members at their defaults on purpose.
    -Wno-missing-field-initializers)
  if(VZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
