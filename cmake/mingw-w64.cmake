# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# threads flavour, which std::thread and friends need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KLEVORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KLEVORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLEVORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KLEVORA_MINGW_TRIPLET}-windres)

# KLEVORA_QT_PREFIX: a Qt built for this target (scripts/build-qt-windows.sh).
set(CMAKE_FIND_ROOT_PATH /usr/${KLEVORA_MINGW_TRIPLET} ${KLEVORA_QT_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KLEVORA_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC lets a caller rely on the registers a function it compiled leaves
# untouched (IPA-RA), also for a template's copy that the linker may swap for
# another object's copy built differently: a static Qt and the program both
# hold such copies (std::mt19937's, say), and the swapped copy then overwrote
# a register its caller kept a pointer in. Every call keeps to the plain
# calling convention instead, in Qt as in the program.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# Every program carries its runtime, so fishlog.exe and the test programs
# run alone, with no compiler DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
