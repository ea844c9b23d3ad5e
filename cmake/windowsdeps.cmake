# Under wine the build machine's root is the drive Z:; a path handed to a Windows program
# without a drive would be taken on its current drive.
set(TV_HOST_DRIVE "Z:")

# The Windows build's stand-ins for the targets that Debian's CMake and pkg-config files give
# the Linux build. Header-only libraries come from the host's /usr/include through folders that
# hold only them, so that no Linux header is seen.
function(tv_host_headers target)
  set(dir ${PROJECT_BINARY_DIR}/hostheaders/${target})
  foreach(name IN LISTS ARGN)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK /usr/include/${name} ${dir}/${name} SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

tv_host_headers(Boost::headers boost)
target_compile_definitions(Boost::headers INTERFACE _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN
                                                    NOMINMAX)
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)

function(tv_static_library target header library)
  find_path(${target}_INCLUDE ${header} REQUIRED NO_CACHE)
  find_library(${target}_LIBRARY ${library} REQUIRED NO_CACHE)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${target}_LIBRARY}
                                             INTERFACE_INCLUDE_DIRECTORIES ${${target}_INCLUDE})
endfunction()

# zlib goes into the programs themselves, so that no zlib1.dll has to ship.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
tv_static_library(PkgConfig::LIBARCHIVE archive.h libarchive.a)
target_compile_definitions(PkgConfig::LIBARCHIVE INTERFACE LIBARCHIVE_STATIC)
target_link_libraries(PkgConfig::LIBARCHIVE INTERFACE ZLIB::ZLIB)
tv_static_library(PkgConfig::SODIUM sodium.h libsodium.a)
tv_static_library(OpenSSL::Crypto openssl/crypto.h libcrypto.a)
target_link_libraries(OpenSSL::Crypto INTERFACE ws2_32 crypt32 bcrypt user32 advapi32)
tv_static_library(OpenSSL::SSL openssl/ssl.h libssl.a)
target_link_libraries(OpenSSL::SSL INTERFACE OpenSSL::Crypto)
