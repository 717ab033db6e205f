# One INTERFACE target carries the language level, warnings and Qt defines for
# every target of the project.
add_library(zevoro_flags INTERFACE)
target_compile_features(zevoro_flags INTERFACE cxx_std_20)
target_compile_options(zevoro_flags INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(zevoro_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  ZEVORO_VERSION_TEXT="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")

if(ZEVORO_SANITIZE)
  target_compile_options(zevoro_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zevoro_flags INTERFACE -fsanitize=address,undefined)
endif()

if(ZEVORO_FUZZ)
  target_compile_options(zevoro_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(zevoro_flags INTERFACE -fsanitize=address,undefined)
endif()
