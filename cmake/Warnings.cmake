# The warnings every native build of the rooms takes, with gcc and with clang; CI turns them into
# errors (-DWIREDEMO_WERROR=ON) so that a new one cannot pass unseen. Clang's -Wconversion would
# bring -Wsign-conversion with it, which the code does not follow.
option(WIREDEMO_WERROR "Treat every compiler warning as an error" OFF)
add_compile_options(-Wall -Wextra -Wpedantic)
if(NOT EMSCRIPTEN)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wshadow> $<$<COMPILE_LANGUAGE:CXX>:-Wconversion>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-sign-conversion>)
endif()
if(WIREDEMO_WERROR)
  add_compile_options(-Werror)
endif()
