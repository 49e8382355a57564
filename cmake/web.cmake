# The web build's third-party parts. emcc must never see /usr/include (the host's C library
# headers would shadow the web ones), so each header-only library it needs gets a link of its
# own in the build tree, and Bullet is compiled here from Debian's source package.

set(BRICKTOWN_WEB_INCLUDE_DIR "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${BRICKTOWN_WEB_INCLUDE_DIR}")
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh (it installs the header packages)")
  endif()
  file(CREATE_LINK /usr/include/${dir} "${BRICKTOWN_WEB_INCLUDE_DIR}/${dir}" SYMBOLIC)
endforeach()

add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${BRICKTOWN_WEB_INCLUDE_DIR}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
set(BRICKTOWN_STB_INCLUDE_DIR "${BRICKTOWN_WEB_INCLUDE_DIR}/stb")

# Bullet from its unpacked source package (scripts/setup-web.sh fetches it into <build>/deps).
file(GLOB bullet_found LIST_DIRECTORIES true "${CMAKE_BINARY_DIR}/deps/bullet-*")
list(FILTER bullet_found EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
list(GET bullet_found 0 bullet_first)
set(BRICKTOWN_BULLET_SOURCE_DIR "${bullet_first}" CACHE PATH "Bullet's unpacked source package")
if(NOT EXISTS "${BRICKTOWN_BULLET_SOURCE_DIR}/src/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "Bullet's source is missing (looked in \"${BRICKTOWN_BULLET_SOURCE_DIR}\"): run "
                      "scripts/setup-web.sh, which fetches it with apt-get source bullet")
endif()
set(bullet_src "${BRICKTOWN_BULLET_SOURCE_DIR}/src")
add_library(bricktown_bullet STATIC
  ${bullet_src}/btLinearMathAll.cpp ${bullet_src}/btBulletCollisionAll.cpp ${bullet_src}/btBulletDynamicsAll.cpp)
target_include_directories(bricktown_bullet SYSTEM PUBLIC ${bullet_src})
# Bullet throws nothing: without exception support its inner loops stay free of the JS
# exception wrappers.
target_compile_options(bricktown_bullet PRIVATE -w -fno-exceptions)

# The game catches exceptions (content errors, unreadable saves): every other object of ours is
# built with exception support, and the link turns catching on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# A task awaiting a task hands control over by a tail call (symmetric transfer), which this
# compiler can only emit as a WebAssembly tail call. Browsers with it: Chrome 112, Firefox 121,
# Safari 18.2 and later. Only those required tail calls are made: the compiler's own choice of
# tail calls frees the caller's stack copies of by-value arguments (a Vector3, a Quaternion)
# before the callee reads them.
add_compile_options(-mtail-call -fno-optimize-sibling-calls)
add_link_options(-mtail-call)

# Emscripten's compiler (clang 14) warns where g++ 12 does not: about the coroutine header it is
# given (the only one its library has) and about the $0 arguments of inline JS.
target_compile_options(bricktown_options INTERFACE -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
