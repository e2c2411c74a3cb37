# The hardening Debian builds its packages with: checked buffer functions,
# stack protection, read-only relocations bound at start, and position-
# independent programs. On in every build but the sanitized ones (the
# sanitizers check more, and their runtime wants the defaults).
option(MIRN_HARDENING "Build with the hardening flags of a Debian package" ON)

if(MIRN_HARDENING AND NOT (MIRN_SANITIZE OR MIRN_FUZZ))
  # _FORTIFY_SOURCE needs the optimizer, which a Debug build leaves off.
  add_compile_options(-fstack-protector-strong
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
