# Sourced by the Windows scripts (and read by cmake/windows-toolchain.cmake): where the Windows
# dependencies are cached, which set of them a build uses, and the wine prefix of this
# checkout's tests. Each can be set in the environment beforehand.
TV_WINDOWS_CACHE=${TV_WINDOWS_CACHE:-/var/cache/tvayarlar}
TV_WINDOWS_DEPS=${TV_WINDOWS_DEPS:-$TV_WINDOWS_CACHE/windows-deps}
TV_WINEPREFIX=${TV_WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/windows-wine}
export TV_WINDOWS_CACHE TV_WINDOWS_DEPS TV_WINEPREFIX
