# vt_link_every_target(<library>): links <library> PRIVATE into every target built from the project's
# folders (libraries, modules, programs, tests), wherever it was defined. Called once, at the end of
# the top CMakeLists.txt, when every folder has been added.
function(vt_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vt_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(vt_link_every_target library)
  vt_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       AND NOT target STREQUAL library)
      target_link_libraries(${target} PRIVATE ${library})
    endif()
  endforeach()
endfunction()
