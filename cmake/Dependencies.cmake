# Every third-party library comes from Debian packages (scripts/setup-debian.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(GIF REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(OpenAL REQUIRED)
find_package(fmt REQUIRED)
find_package(RapidJSON QUIET)

pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
# GModule's flags ask every executable to export all its symbols, for GtkBuilder's look-up of
# signal handlers by name, which nothing here uses: the executables export only what the
# libraries they load need of them (and keep their standard library code, cmake/executable.map).
foreach(target PkgConfig::GTK3 PkgConfig::WEBKIT2GTK)
  get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options "-Wl,--export-dynamic")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
  endif()
endforeach()

# Duktape runs the scripts of the pages the program lays out itself. Debian's library is built
# without an execution time-out, so the engine is compiled here from the source duktape-dev
# ships, its configuration turning on the interrupt counter and a time-out check that
# platform/ui/web/PageScript.cpp answers: a script that runs past its bound fails.
find_path(DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
set(CORVINA_DUKTAPE_DIR ${CMAKE_BINARY_DIR}/duktape)
file(READ ${DUKTAPE_SOURCE_DIR}/duk_config.h _corvina_duk_config)
foreach(_option DUK_USE_EXEC_TIMEOUT_CHECK DUK_USE_INTERRUPT_COUNTER)
  string(FIND "${_corvina_duk_config}" "#undef ${_option}\n" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "${DUKTAPE_SOURCE_DIR}/duk_config.h does not switch ${_option} off: cannot switch it on")
  endif()
endforeach()
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n"
       _corvina_duk_config "${_corvina_duk_config}")
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK\n"
       "#if defined(__cplusplus)\nextern \"C\"\n#endif\nint corvina_duktape_timed_out(void *udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) (corvina_duktape_timed_out((udata)) != 0)\n"
       _corvina_duk_config "${_corvina_duk_config}")
file(CONFIGURE OUTPUT ${CORVINA_DUKTAPE_DIR}/duk_config.h CONTENT "${_corvina_duk_config}" @ONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${CORVINA_DUKTAPE_DIR}/duktape.h COPYONLY)
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.c ${CORVINA_DUKTAPE_DIR}/duktape.c COPYONLY)
add_library(corvina_duktape STATIC ${CORVINA_DUKTAPE_DIR}/duktape.c)
target_include_directories(corvina_duktape SYSTEM BEFORE PUBLIC ${CORVINA_DUKTAPE_DIR})
target_link_libraries(corvina_duktape PRIVATE m)
set_target_properties(corvina_duktape PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
# Like Debian's own library, the engine is not instrumented in sanitizer builds: it is not ours to
# change, and it runs on the main thread only.
target_compile_options(corvina_duktape PRIVATE -w -fno-sanitize=all)

# litehtml (liblitehtml-dev) lays out the pages the program writes itself. Its CMake package
# gives the shared library no include folder, so the library and headers are found directly.
find_library(LITEHTML_LIBRARY litehtml REQUIRED)
find_path(LITEHTML_INCLUDE_DIR litehtml/litehtml.h REQUIRED)
add_library(corvina_litehtml INTERFACE)
target_link_libraries(corvina_litehtml INTERFACE ${LITEHTML_LIBRARY})
target_include_directories(corvina_litehtml SYSTEM INTERFACE ${LITEHTML_INCLUDE_DIR})

find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)
add_library(corvina_mp3lame INTERFACE)
target_link_libraries(corvina_mp3lame INTERFACE ${MP3LAME_LIBRARY})
target_include_directories(corvina_mp3lame INTERFACE ${MP3LAME_INCLUDE_DIR})

# libyuv (libyuv-dev) is the colour conversion benchmark's anchor; Debian ships it without a
# pkg-config file.
find_library(YUV_LIBRARY yuv REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
add_library(corvina_yuv INTERFACE)
target_link_libraries(corvina_yuv INTERFACE ${YUV_LIBRARY})
target_include_directories(corvina_yuv SYSTEM INTERFACE ${YUV_INCLUDE_DIR})

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)

find_program(FFMPEG_EXECUTABLE ffmpeg)
find_program(LAME_EXECUTABLE lame)
