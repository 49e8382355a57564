# `cmake --install` puts the engine, the foundation library and the kit under the prefix: their
# public headers in include/bricktown/ (the same paths as in the tree: engine/core/world.h), the
# static libraries in lib/, and the package config in lib/cmake/Bricktown/, so another project
# says find_package(Bricktown COMPONENTS engine foundation kit) and links Bricktown::engine,
# Bricktown::foundation, Bricktown::kit (or single modules, Bricktown::engine_physics, …).
# Neither the game, the apps, the tests nor the benchmarks are installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_property(all_libraries GLOBAL PROPERTY BRICKTOWN_LIBRARIES)
set(engine_modules "")
set(installed "")
foreach(lib ${all_libraries})
  if(lib MATCHES "^engine_")
    list(APPEND engine_modules ${lib})
    list(APPEND installed ${lib})
  elseif(lib STREQUAL "foundation" OR lib STREQUAL "kit")
    list(APPEND installed ${lib})
  endif()
endforeach()

# Bricktown::engine: every engine module at once.
add_library(bricktown_engine INTERFACE)
target_link_libraries(bricktown_engine INTERFACE ${engine_modules})
set_target_properties(bricktown_engine PROPERTIES EXPORT_NAME engine)
# The same names inside this build, for a project that adds this tree as a subdirectory.
add_library(Bricktown::engine ALIAS bricktown_engine)
foreach(lib ${installed})
  add_library(Bricktown::${lib} ALIAS ${lib})
endforeach()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Bricktown)
install(TARGETS bricktown_engine ${installed} EXPORT BricktownTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bricktown)
foreach(lib ${installed})
  get_target_property(folder ${lib} BRICKTOWN_FOLDER)
  # Internals in detail/ folders go too: a public header may hold one of their types by value.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bricktown/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT BricktownTargets NAMESPACE Bricktown:: DESTINATION ${config_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/BricktownConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/BricktownConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BricktownConfigVersion.cmake VERSION 0.1.0
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BricktownConfig.cmake ${PROJECT_BINARY_DIR}/BricktownConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/BricktownDependencies.cmake
        DESTINATION ${config_dir})
