# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags (what `dpkg-buildflags` gives with hardening=+all)
# for every target of an optimised build: the stack protector and stack clash
# protection, control-flow protection where the processor has it, fortified
# libc calls (they need optimisation, so not in a Debug build), format checks,
# position-independent executables, and full RELRO with immediate binding.
# The sanitizer build leaves them out: they get in each other's way.
option(LUNOHRAI_HARDEN "Build with Debian's hardening flags" ON)
if(LUNOHRAI_HARDEN AND NOT LUNOHRAI_SANITIZE)
    include(CheckPIESupported)
    include(CheckCXXCompilerFlag)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "have${flag}" have)
        check_cxx_compiler_flag(${flag} ${have})
        if(${have})
            add_compile_options(${flag})
        endif()
    endforeach()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
