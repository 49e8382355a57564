# The kit stands on the engine only, and the game never uses the kit:
#   kit/   includes nothing from foundation/ or game/
#   game/  and foundation/ include nothing from kit/
# Run as: cmake -DROOT=<source dir> -P layering_check.cmake
set(failures "")
function(check_folder folder forbidden_regex)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(src ${sources})
    file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden_regex})")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${ROOT}" "${src}")
      string(STRIP "${line}" line)
      list(APPEND failures "${rel}: ${line}")
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
check_folder(kit "foundation/|game/")
check_folder(game "kit/")
check_folder(foundation "kit/")
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes across the kit's boundary (the kit uses the engine only; the game and "
                      "the foundation library never use the kit):\n  ${text}")
endif()
message(STATUS "kit boundary: no include crosses it")
