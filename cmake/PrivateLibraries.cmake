# The libraries that the programs and the record window's module share, built as shared libraries so
# that a process holds one copy of each of their classes (with its one static data and meta-object),
# however many of its images use them. They are private to the package: installed in their own folder
# with the module (lib/<arch>/vt28c71), found by the programs and the module through an RPATH
# relative to the file itself ($ORIGIN), so that no build or install path is written into them.
set(VT_PRIVATE_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/vt28c71)
# In the build tree they and the module share one folder as well, at the same place below the top
# of the tree as below the prefix when installed, so that the RPATHs of the installed files hold in
# the build tree too.
set(VT_PRIVATE_LIBRARY_OUTPUT_DIR ${PROJECT_BINARY_DIR}/${VT_PRIVATE_LIBRARY_DIR})
file(RELATIVE_PATH vt_private_from_bindir ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VT_PRIVATE_LIBRARY_DIR})
# The installed programs (every target's default); the libraries and the module override it.
set(CMAKE_INSTALL_RPATH "$ORIGIN/${vt_private_from_bindir}")

# vt_private_library(<target>...): a shared library or module of the package's private folder.
function(vt_private_library)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${target} PROPERTIES OUTPUT_NAME vt28c71-${target})
      # No program replaces their functions (no LD_PRELOAD of them is supported): the compiler may
      # inline and call them directly inside the library, as it did when they were static.
      target_compile_options(${target} PRIVATE -fno-semantic-interposition)
    elseif(NOT type STREQUAL "MODULE_LIBRARY")
      message(FATAL_ERROR "vt_private_library: ${target} is a ${type}, not a shared library or module")
    endif()
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${VT_PRIVATE_LIBRARY_OUTPUT_DIR}
      INSTALL_RPATH "$ORIGIN"
      BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS ${target} LIBRARY DESTINATION ${VT_PRIVATE_LIBRARY_DIR})
  endforeach()
endfunction()

# vt_installed_program(<target>): a program of the package, installed in the bin folder. Built with
# the RPATH it is installed with, which leads from its folder one up and into the private folder:
# no build path is written into it, and it is not padded for a rewrite at install (CMake pads with
# empty entries, which the loader takes for the working folder, so that a build-tree program would
# load libraries from wherever it was started). That holds where the program is built one folder
# below the top of the tree, as bin is below the prefix; elsewhere it keeps CMake's build RPATH.
function(vt_installed_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  get_target_property(folder ${target} BINARY_DIR)
  cmake_path(GET folder PARENT_PATH above)
  cmake_path(GET CMAKE_INSTALL_BINDIR PARENT_PATH above_bin)
  if(above STREQUAL PROJECT_BINARY_DIR AND above_bin STREQUAL "" AND NOT IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR})
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  endif()
endfunction()
