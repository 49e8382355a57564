# The native build's third-party libraries as imported targets, found the same way by the build
# and by an installed Bricktown's package config (which includes this file beside it):
#   nlohmann_json::nlohmann_json   JSON (the engine's core)
#   BricktownDeps::Bullet          rigid bodies (engine_physics; Debian's BulletConfig.cmake is
#                                  broken, so CMake's own FindBullet module finds it)
#   BricktownDeps::Recast, ::Detour, ::DetourCrowd   navigation (engine_navigation; they ship
#                                  neither a CMake config nor a .pc file, so they are found by hand)
#   PkgConfig::GLESV2, ::EGL, ::GLFW   drawing, headless EGL and the desktop window
# Nothing fails here: what is missing is listed in BRICKTOWN_MISSING_DEPENDENCIES, and the
# includer decides how to say so.
set(BRICKTOWN_MISSING_DEPENDENCIES "")

if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 QUIET)
  if(NOT nlohmann_json_FOUND)
    list(APPEND BRICKTOWN_MISSING_DEPENDENCIES "nlohmann_json (3.x)")
  endif()
endif()

if(NOT TARGET BricktownDeps::Bullet)
  find_package(Bullet MODULE QUIET)
  if(BULLET_FOUND)
    add_library(BricktownDeps::Bullet INTERFACE IMPORTED)
    set_target_properties(BricktownDeps::Bullet PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${BULLET_INCLUDE_DIRS}" INTERFACE_LINK_LIBRARIES "${BULLET_LIBRARIES}")
  else()
    list(APPEND BRICKTOWN_MISSING_DEPENDENCIES "Bullet")
  endif()
endif()

if(NOT TARGET BricktownDeps::Recast)
  find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
  find_library(RECAST_LIBRARY Recast)
  find_library(DETOUR_LIBRARY Detour)
  find_library(DETOUR_CROWD_LIBRARY DetourCrowd)
  if(RECAST_INCLUDE_DIR AND RECAST_LIBRARY AND DETOUR_LIBRARY AND DETOUR_CROWD_LIBRARY)
    foreach(lib Recast Detour DetourCrowd)
      add_library(BricktownDeps::${lib} UNKNOWN IMPORTED)
      set_target_properties(BricktownDeps::${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
    endforeach()
    set_target_properties(BricktownDeps::Recast PROPERTIES IMPORTED_LOCATION "${RECAST_LIBRARY}")
    set_target_properties(BricktownDeps::Detour PROPERTIES IMPORTED_LOCATION "${DETOUR_LIBRARY}")
    set_target_properties(BricktownDeps::DetourCrowd PROPERTIES IMPORTED_LOCATION "${DETOUR_CROWD_LIBRARY}")
  else()
    list(APPEND BRICKTOWN_MISSING_DEPENDENCIES "Recast/Detour (Recast.h, libRecast, libDetour, libDetourCrowd)")
  endif()
endif()

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  foreach(module GLESV2:glesv2 EGL:egl GLFW:glfw3)
    string(REPLACE ":" ";" pair ${module})
    list(GET pair 0 prefix)
    list(GET pair 1 package)
    if(NOT TARGET PkgConfig::${prefix})
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${package})
      if(NOT ${prefix}_FOUND)
        list(APPEND BRICKTOWN_MISSING_DEPENDENCIES "${package} (pkg-config)")
      endif()
    endif()
  endforeach()
else()
  list(APPEND BRICKTOWN_MISSING_DEPENDENCIES "pkg-config (for glesv2, egl, glfw3)")
endif()
