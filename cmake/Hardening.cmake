# The Linux programs get the hardening Debian builds its packages with: checked string and memory
# functions, a stack guard, and relocations resolved at start and then made read-only.
# _FORTIFY_SOURCE needs optimisation (glibc warns without it), so only optimised builds have it;
# the sanitizer and fuzzing builds go without it, as it hides overflows from their own checks.
if(WIN32)
  return()
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>")
if(NOT PACKWRIGHT_SANITIZE AND NOT PACKWRIGHT_FUZZ)
  add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
