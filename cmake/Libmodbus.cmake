# libmodbus, an independent Modbus master that the simulator's tests and the benchmarks measure the
# programs against. The programs themselves do without it: where it is missing, the build goes on
# and the tests that need it report themselves skipped (vt_add_skipped_test), saying why.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBMODBUS QUIET IMPORTED_TARGET GLOBAL libmodbus)
endif()
if(TARGET PkgConfig::LIBMODBUS)
  set(VT_HAVE_LIBMODBUS ON)
else()
  set(VT_HAVE_LIBMODBUS OFF)
  set(VT_LIBMODBUS_MISSING "libmodbus was not found (pkg-config libmodbus): install libmodbus-dev \
(scripts/install-deps) and configure again")
  message(STATUS "${VT_LIBMODBUS_MISSING}; the tests that use it as a master will be skipped")
endif()
